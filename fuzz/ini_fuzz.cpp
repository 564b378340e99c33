// Settings files: private-profile INI files (recent-file lists, the data
// dictionary) read, changed and written back, and v7.ini read through the
// settings reader, the viewer settings and the user export fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "base/settings.h"
#include "claims/user_fields.h"
#include "platform/ini/profile.h"
#include "viewer/viewer_settings.h"

namespace {

void profileRoundTrip(const std::string& text) {
  const qv::ProfileFile profile = qv::ProfileFile::parse(text);
  const qv::ProfileFile again = qv::ProfileFile::parse(profile.text());
  // What was read reads the same from the written text.
  if (again.sections() != profile.sections()) std::abort();
  for (const std::string& section : profile.sections()) {
    if (again.keys(section) != profile.keys(section)) std::abort();
    for (const std::string& key : profile.keys(section))
      if (again.get(section, key) != profile.get(section, key)) std::abort();
  }
  // A value set is read back as set (cut to the longest value kept).
  qv::ProfileFile changed = profile;
  const std::string section = profile.sections().empty() ? "Recent" : profile.sections().front();
  changed.set(section, "File1", "/home/office/claims 01.x12");
  if (qv::ProfileFile::parse(changed.text()).get(section, "File1") != "/home/office/claims 01.x12") std::abort();
  changed.removeSection(section);
  (void)changed.text();
}

// Each reading mode walks the whole file, so an input is read in one mode
// (its last byte picks it); the runs together read it in all 21.
void settingsReads(std::string_view bytes) {
  const qv::SettingsFile settings = qv::SettingsFile::fromBytes(bytes);
  qv::SettingsFlagStrings flags;
  const int mode = 1 + (bytes.empty() ? 0 : static_cast<unsigned char>(bytes.back())) % 21;
  (void)qv::readSettingsValue(static_cast<qv::SettingsMode>(mode), "", flags, settings);
  (void)qv::readDataFolderSetting(qv::DataFolderFallback::GivenDefault, "data", settings);
  for (auto setting : {qv::ViewerSetting::FileMask, qv::ViewerSetting::FileReadBlock, qv::ViewerSetting::StartBlock,
                       qv::ViewerSetting::BlockCount, qv::ViewerSetting::SetsKeptApart, qv::ViewerSetting::Box25Ein,
                       qv::ViewerSetting::Box25Ssn, qv::ViewerSetting::XmlEncoding})
    (void)qv::viewerSetting(setting, settings);
  (void)qv::readViewerFieldLists(settings);
  (void)qv::readCheckTable(settings);
  (void)qv::claims::parseUserExportFields(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::quietUi();
  const std::string_view bytes = qvfuzz::asText(data, size);
  profileRoundTrip(std::string(bytes));
  settingsReads(bytes);
  return 0;
}
