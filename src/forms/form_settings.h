// The claim-form letters of the settings file ([CMS1500], [HCFA1500] and
// their identity sections): each output reads them with its own defaults.
#pragma once

#include <string>


namespace qv::forms {

// The defaults of the printed forms and of the text pages.
inline constexpr const char* kPrintedFormFlags =
    "AAAAAAABAABABABAAAAAAAAAAAAAGAAAAAAACAAAAAAAAAAAAAAAAAAAAAAAAAAA";
inline constexpr const char* kTextFormFlags = "AAAAAAABAABAAABAAAAAAAAAAAAAGAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";

// The form flags of v7.ini in the current folder over the defaults.
std::string readFormFlags(const std::string& defaults);
// The letter at a position from 1 (' ' past the end).
char formFlag(const std::string& flags, std::size_t position);

// The font a letter of position 29 names: A, E, I Arial; B, F, J Courier
// New; C, G, K Times New Roman; D, H, L the sans serif font; 8, 10 or 12
// points by row. Any other letter gives Times New Roman in the fallback size.
// The printed forms take its size; they print in the fixed-pitch face.
struct FormFont {
  std::string family;
  int points = 10;
};
FormFont formFontOf(char letter, int fallbackPoints);

}  // namespace qv::forms
