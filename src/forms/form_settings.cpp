/*
 * Reads the form-letter string from the settings over given defaults, and turns single letters
 * into positions and fonts.
 */
#include "forms/form_settings.h"

#include "base/settings.h"

namespace qv::forms {

std::string readFormFlags(const std::string& defaults) {
  SettingsFlagStrings flags;
  flags.form = defaults;
  return readSettingsValue(SettingsMode::FormFlags, "", flags);
}

char formFlag(const std::string& flags, std::size_t position) {
  // Position 0 or any past the end gives ' '.
  return position >= 1 && position <= flags.size() ? flags[position - 1] : ' ';
}

FormFont formFontOf(char letter, int fallbackPoints) {
  // The letters run across the families, then down the sizes.
  static constexpr const char* kFamilies[] = {"Arial", "Courier New", "Times New Roman", "Sans Serif"};
  if (letter < 'A' || letter > 'L') return {"Times New Roman", fallbackPoints};
  const int index = letter - 'A';
  // 'G' is index 6: family 6 % 4 = 2, Times New Roman, and size 8 + 2 × 1 = 10 points.
  return {kFamilies[index % 4], 8 + 2 * (index / 4)};
}

}  // namespace qv::forms
