// The sample-project and example lists as a server sends them, and the
// check that every file name taken from them stays a plain name inside its
// folder. Two targets from this file (the macro picks one):
//   QV_FUZZ_PROJECTS  the input is cut at "\n#--\n" into the project list
//                     (projects.xml), a project's cmd.xml and desc.txt as
//                     they land in a local project folder (a fourth part,
//                     the examples manifest, is left to the other target);
//   QV_FUZZ_EXAMPLES  the input is the examples manifest, read in both
//                     modes. The manifest's readers share nothing with the
//                     project lists, so each input of either target costs
//                     only its own reader.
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

#if defined(QV_FUZZ_EXAMPLES)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::quietUi();
  const std::string_view manifest = qvfuzz::asText(data, size);
  for (auto mode : {qv::ExamplesMode::Conversion, qv::ExamplesMode::Database})
    (void)qv::availableExamplesTree(manifest, mode);
  checkDownloadName(manifest);
  return 0;
}

#else

// The work folder with an empty project folder, made current at the first
// input (not before libFuzzer has read the inputs named on its command
// line).
static bool projectFolderReady() {
  qvfuzz::resetWorkFolder();
  fs::create_directories("projects/project1");
  return true;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::quietUi();
  static const bool ready = projectFolderReady();
  (void)ready;
  const std::vector<std::string_view> parts = qvfuzz::splitParts(qvfuzz::asText(data, size), 4);

  const std::vector<qv::AvailableProject> projects = qv::availableProjects(parts[0]);
  (void)qv::availableProjectsTree(projects);
  for (const qv::AvailableProject& project : projects) checkDownloadName(project.name);

  const qv::ProjectCommand command = qv::readProjectCommand(parts[1]);
  for (const std::string& file : command.files) checkDownloadName(file);
  (void)qv::projectTypeIsConversion(command.type);

  // The project folder is made once; each input rewrites its two files.
  qvfuzz::writeBytes("projects/project1/cmd.xml", parts[1]);
  qvfuzz::writeBytes("projects/project1/desc.txt", parts[2]);
  (void)qv::localSampleProjects("projects");
  return 0;
}

#endif
