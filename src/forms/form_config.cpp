/*
 * Reads, formats and writes form.cfg, the tagged text of four alignment values, and turns offset
 * entries into numbers. readFormConfig finds the file ignoring case and takes each value by its
 * tag. formConfigText builds the tags back in a fixed order, and writeFormConfig replaces the
 * whole file with that text. offsetEntry and leadingNumber convert between a number and its entry.
 */
#include "forms/form_config.h"

#include <cstdio>
#include <system_error>

#include "base/tags.h"
#include "platform/files/files.h"

namespace qv::forms {

int leadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  // A lone sign with no digits after it gives 0.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long value = 0;
  // Digits stop being read once the value reaches 1000000, so the result fits an int: "12345678"
  // gives 1234567.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 1000000; ++i) value = value * 10 + (text[i] - '0');
  return static_cast<int>(negative ? -value : value);
}

int FormConfig::verticalOffset() const { return leadingNumber(vertical); }
int FormConfig::horizontalOffset() const { return leadingNumber(horizontal); }

std::filesystem::path formConfigFile(const std::filesystem::path& folder) {
  // An empty folder is looked up as ".", the current folder.
  return findIgnoringCase(folder.empty() ? std::filesystem::path(".") : folder, kFormConfigName);
}

std::optional<FormConfig> readFormConfig(const std::filesystem::path& folder) {
  const std::filesystem::path file = formConfigFile(folder);
  if (!isRegularFile(file)) return std::nullopt;
  std::string text;
  std::error_code ec;
  // A file that exists but cannot be read counts the same as no file.
  if (!readWholeFile(file, text, ec)) return std::nullopt;
  FormConfig config;
  config.artSwitch = joinedTagContents(text, "ARTSWITCH");
  config.revision = joinedTagContents(text, "FORMREVISION");
  config.vertical = joinedTagContents(text, "VERTICAL");
  config.horizontal = joinedTagContents(text, "HORIZONTAL");
  return config;
}

FormConfig formConfigOrDefaults(const std::filesystem::path& folder) {
  return readFormConfig(folder).value_or(FormConfig{});
}

std::string formConfigText(std::string_view vertical, std::string_view horizontal, std::string_view artSwitch,
                           std::string_view revision) {
  return wrapInTag(artSwitch, "ARTSWITCH") + wrapInTag(revision, "FORMREVISION") + wrapInTag(vertical, "VERTICAL") +
         wrapInTag(horizontal, "HORIZONTAL");
}

bool writeFormConfig(const std::filesystem::path& file, const FormConfig& config, std::string& error) {
  const std::string text =
      formConfigText(config.vertical, config.horizontal, config.artSwitch, config.revision) + "\x1A";
  std::error_code ec;
  if (replaceFile(file, text, ec)) return true;
  // The message names only the file, not its folder: "form.cfg cannot be written: <reason>.".
  error = file.filename().string() + " cannot be written: " + ec.message() + ".";
  return false;
}

std::string offsetEntry(int value) {
  char buffer[16];
  // "%3d" pads on the left to three characters: 5 gives "  5" and -12 gives "-12". Wider numbers
  // keep all their digits (1234 gives "1234"), and 16 bytes hold any int.
  std::snprintf(buffer, sizeof buffer, "%3d", value);
  return buffer;
}

}  // namespace qv::forms
