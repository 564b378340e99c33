// The sample-project and example lists as a server sends them: the project
// list (projects.xml), a project's cmd.xml and desc.txt as they land in a
// local project folder, the examples manifest, and the check that every
// file name taken from them stays a plain name inside its folder.
// The input is cut at "\n#--\n" into projects.xml, cmd.xml, desc.txt and
// the manifest.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "platform/net/download.h"
#include "tools/examples.h"
#include "tools/projects.h"

namespace {

namespace fs = std::filesystem;

// A name the download check lets through is a plain file name.
void checkDownloadName(std::string_view listed) {
  const std::optional<std::string> name = qv::safeDownloadName(listed);
  if (!name) return;
  if (name->empty() || name->front() == '.' || name->find('/') != std::string::npos ||
      name->find('\\') != std::string::npos || name->find('\0') != std::string::npos)
    std::abort();
  if (fs::path(*name).filename() != fs::path(*name)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::quietUi();
  const std::vector<std::string_view> parts = qvfuzz::splitParts(qvfuzz::asText(data, size), 4);

  const std::vector<qv::AvailableProject> projects = qv::availableProjects(parts[0]);
  (void)qv::availableProjectsTree(projects);
  for (const qv::AvailableProject& project : projects) checkDownloadName(project.name);

  const qv::ProjectCommand command = qv::readProjectCommand(parts[1]);
  for (const std::string& file : command.files) checkDownloadName(file);
  (void)qv::projectTypeIsConversion(command.type);

  qvfuzz::resetWorkFolder();
  fs::create_directories("projects/project1");
  qvfuzz::writeBytes("projects/project1/cmd.xml", parts[1]);
  qvfuzz::writeBytes("projects/project1/desc.txt", parts[2]);
  (void)qv::localSampleProjects("projects");

  for (auto mode : {qv::ExamplesMode::Conversion, qv::ExamplesMode::Database})
    (void)qv::availableExamplesTree(parts[3], mode);
  checkDownloadName(parts[3]);
  return 0;
}
