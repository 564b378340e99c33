/*
 * Parses the settings file into trimmed, upper-cased lines and reads values from them in two ways.
 * SettingsFile::load or fromBytes builds the line list once, and sectionLines and value answer
 * plain section and key lookups on it. readSettingsValue and readDataFolderSetting instead walk
 * every line with a Reader. Its header() switches which sections are being read, and its key()
 * matches each other line against the kKeyRules table, either writing a letter into a flag string
 * or storing a value. An oversized file is refused and announced at most once per path and size.
 */
#include "base/settings.h"

#include <array>
#include <mutex>
#include <set>

#include "platform/files/files.h"
#include "platform/kit/ui.h"
#include "base/textfile.h"

namespace fs = std::filesystem;

namespace qv {

// ---- SettingsFile ----------------------------------------------------------

namespace {

// Lines are cut to kSettingsLineWidth before blanks are trimmed, so text past that width never
// counts. upper is an upper-cased copy used for matching, while text keeps the original case for
// returned values.
std::vector<SettingsLine> toSettingsLines(std::vector<std::string> raw) {
  std::vector<SettingsLine> lines;
  lines.reserve(raw.size());
  for (std::string& r : raw) {
    if (r.size() > kSettingsLineWidth) r.resize(kSettingsLineWidth);
    SettingsLine line;
    line.text = std::string(trimBlanks(r));
    line.upper = toUpper(line.text);
    lines.push_back(std::move(line));
  }
  return lines;
}

// Turns a key into its upper-cased KEY= form: "Units" gives "UNITS=", "UNITS=" stays as it is, and
// an empty key gives "=".
std::string withEquals(std::string_view key) {
  std::string k = toUpper(key);
  if (k.empty() || k.back() != '=') k.push_back('=');
  return k;
}

// Every reader loads the settings again, so an oversized file is told once
// per file and size in a process, not once per reader.
void tellOversizedOnce(const fs::path& file, std::uintmax_t size, const std::string& text) {
  // The set is guarded by the mutex, and the alert is shown only after the lock is released.
  static std::mutex mutex;
  static std::set<std::pair<std::string, std::uintmax_t>> told;
  std::error_code ec;
  const fs::path where = fs::absolute(file, ec);
  {
    const std::lock_guard<std::mutex> lock(mutex);
    // The key is the absolute, normalized path (or the given path when absolute() fails) paired
    // with the size, so a file that reaches a new oversized size is told again.
    if (!told.emplace((ec ? file : where).lexically_normal().string(), size).second) return;
  }
  ui().alert(text);
}

std::string sizeText(std::uintmax_t size) {
  // Sizes of 1 MiB and more are shown in whole megabytes, rounded down: 3,500,000 bytes gives "3
  // MB".
  if (size >= (std::uintmax_t(1) << 20)) return std::to_string(size >> 20) + " MB";
  return std::to_string(size) + " bytes";
}

}  // namespace

std::string oversizedSettingsFileText(const fs::path& file, std::uintmax_t size) {
  // Empty for any size up to and including kLargestSettingsFile.
  if (size <= kLargestSettingsFile) return {};
  return "The settings file " + file.string() + " holds " + sizeText(size) + "; a settings file is at most " +
         sizeText(kLargestSettingsFile) + ". It was not read: the defaults are used.";
}

bool refuseOversizedSettingsFile(const fs::path& file) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  // A size that cannot be read counts as not oversized, so the caller goes on to read the file.
  if (ec || size <= kLargestSettingsFile) return false;
  tellOversizedOnce(file, size, oversizedSettingsFileText(file, size));
  return true;
}

SettingsFile SettingsFile::load(const fs::path& folder) {
  SettingsFile file;
  // A missing file, or a path that is not a regular file, gives an empty file with present_ false.
  const fs::path path = findIgnoringCase(folder, kSettingsFileName);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return file;
  // A refused file keeps its path and the message as loadErrors_, but present_ stays false and it
  // has no lines, so every read sees the defaults.
  if (refuseOversizedSettingsFile(path)) {
    file.path_ = path;
    file.loadErrors_ = oversizedSettingsFileText(path, fs::file_size(path, ec));
    return file;
  }
  std::vector<std::string> raw;
  // Whatever loadTextRecords reports becomes loadErrors_, and present_ is set regardless.
  file.loadErrors_ = loadTextRecords(path, 1, raw);
  file.present_ = true;
  file.path_ = path;
  file.lines_ = toSettingsLines(std::move(raw));
  return file;
}

// Built without a file, so it has no path and no load errors but present_ is true.
SettingsFile SettingsFile::fromBytes(std::string_view bytes) {
  SettingsFile file;
  file.present_ = true;
  file.lines_ = toSettingsLines(loadTextLines(bytes));
  return file;
}

// Collects the lines after each line that matches header, up to the line that ends the section
// under end; neither the header nor the ending line is returned. A later line matching header
// starts collecting again, so repeated sections are joined. An empty header collects nothing.
std::vector<const SettingsLine*> SettingsFile::sectionLines(std::string_view header, SectionEnd end) const {
  const std::string wanted = toUpper(header);
  std::vector<const SettingsLine*> out;
  bool inside = false;
  for (const SettingsLine& line : lines_) {
    if (!wanted.empty() && matchesKey(line.upper, wanted)) {
      inside = true;
      continue;
    }
    if (!inside) continue;
    const bool isHeader = !line.upper.empty() && line.upper[0] == '[';
    const bool command0 = matchesKey(line.upper, "COMMAND=0");
    // NextHeader ends at any line starting with '[', Command0Only ends only at COMMAND=0, and
    // NextHeaderOrCommand0 ends at either. Any other end value never leaves the section.
    if ((isHeader && (end == SectionEnd::NextHeader || end == SectionEnd::NextHeaderOrCommand0)) ||
        (command0 && (end == SectionEnd::NextHeaderOrCommand0 || end == SectionEnd::Command0Only))) {
      inside = false;
      continue;
    }
    out.push_back(&line);
  }
  return out;
}

// Every matching line is read and the last one wins. The value is cut from the original-case text
// after the KEY= length, so "Units=Whole" with key "units" gives "Whole".
std::optional<std::string> SettingsFile::value(std::string_view header, std::string_view key,
                                               SectionEnd end) const {
  const std::string k = withEquals(key);
  std::optional<std::string> found;
  for (const SettingsLine* line : sectionLines(header, end))
    if (matchesKey(line->upper, k)) found = line->text.substr(k.size());
  return found;
}

// ---- Settings reads --------------------------------------------------------

namespace {

// kSectionCount must equal the number of Section values, because it sizes Reader::reading, which
// is indexed by the enum.
enum class Section { System, Enrollment, ClaimScreen, Processing, Translator, X12, Form, Statement, Report };
constexpr std::size_t kSectionCount = 9;

// What a matching key does besides (or instead of) writing a letter.
enum class Slot {
  None,
  EndSection,              // "COMMAND=0"
  DataCommunications,      // SettingsMode::DataCommunications
  TranslatorCommand,       // the same, padded to 48
  CommunicationsDirectory, // SettingsMode::CommunicationsFolder
  DataDirectory,           // readDataFolderSetting
  SetPos,                  // SettingsMode::SetPos
  SetTos,                  // SettingsMode::SetTos and the five SetTosUdf modes
  SetTosUdf1, SetTosUdf2, SetTosUdf3, SetTosUdf4, SetTosUdf5,
  TransactionSegOffset,    // SettingsMode::TransactionSegmentOffset
};

// The mode that takes the value of a SETTOSUDFn= slot.
constexpr SettingsMode udfModeOf(Slot slot) {
  // Depends on SetTosUdf1 to SetTosUdf5 being consecutive and in the same order in both enums.
  // Slot::SetTosUdf3 is two past Slot::SetTosUdf1, so it maps to SettingsMode::SetTosUdf1 plus
  // two.
  return static_cast<SettingsMode>(static_cast<int>(SettingsMode::SetTosUdf1) +
                                   (static_cast<int>(slot) - static_cast<int>(Slot::SetTosUdf1)));
}

// One row of the key table. A line in section whose upper-cased text matchesKey key sets character
// position - 1 of that section's flag string to letter, or nothing when position is 0. A value
// slot first takes the text after the key and refuses it when it is shorter than minValue.
struct KeyRule {
  Section section;
  std::string_view key;
  int position;  // 0: no letter
  char letter;
  Slot slot = Slot::None;
  std::size_t minValue = 0;  // shortest value taken by a value slot
};

// Keys in the order they are tested within each section.
constexpr KeyRule kKeyRules[] = {
    // [SYSTEM]
    {Section::System, "PURGESYSTEM=ON", 2, 'B'},
    {Section::System, "PURGESYSTEM=CARRIERSOLO", 2, 'B'},
    {Section::System, "PURGESYSTEM=CLEARINGSOLO", 2, 'C'},
    {Section::System, "PURGESYSTEM=CLEARINGGROUP", 2, 'D'},
    {Section::System, "PURGESYSTEM=CARRIERGROUP", 2, 'E'},
    {Section::System, "PURGESYSTEM=RELEASEGROUP", 2, 'F'},
    {Section::System, "PURGESYSTEM=RELEASESOLO", 2, 'G'},
    {Section::System, "PURGESYSTEM=CLEARING", 2, 'H'},
    {Section::System, "PURGESYSTEM=CARRIER", 2, 'I'},
    {Section::System, "PURGESYSTEM=ALL", 2, 'J'},
    {Section::System, "PASSWORD=YES", 8, 'B'},
    {Section::System, "CLEARINGSERVICE=SINGLE", 12, 'A'},
    {Section::System, "CLEARINGSERVICE=MULTI", 12, 'B'},
    {Section::System, "UNITS=WHOLE", 13, 'A'},
    {Section::System, "UNITS=FRACTIONAL", 13, 'B'},
    {Section::System, "UNITS=FREEFORM", 13, 'C'},
    {Section::System, "ANALIZER=OFF", 14, 'A'},
    {Section::System, "ANALIZER=ON", 14, 'B'},
    {Section::System, "OPTION=OFF", 15, 'A'},
    {Section::System, "OPTION=DME", 15, 'B'},
    {Section::System, "OPTION=AMBULANCE", 15, 'C'},
    {Section::System, "OPTION=ANESTHESIA", 15, 'D'},
    {Section::System, "OPTION=CHIROPRACTIC", 15, 'E'},
    {Section::System, "DATACOMMUNICATIONS=", 0, 0, Slot::DataCommunications, 2},
    {Section::System, "COMMUNICATIONSDIRECTORY=", 0, 0, Slot::CommunicationsDirectory, 2},
    {Section::System, "DATADIRECTORY=", 0, 0, Slot::DataDirectory, 0},
    {Section::System, "COMMAND=0", 0, 0, Slot::EndSection},
    // [ENROLLMENT SCREEN]
    {Section::Enrollment, "LOCATE=NAME", 1, 'B'},
    {Section::Enrollment, "COMMAND=0", 0, 0, Slot::EndSection},
    // [CLAIM SCREEN]
    {Section::ClaimScreen, "MODE=LEDGER", 1, 'B'},
    {Section::ClaimScreen, "SCREEN=TYPE1", 2, 'A'},
    {Section::ClaimScreen, "SCREEN=TYPE2", 2, 'B'},
    {Section::ClaimScreen, "SCREEN=TYPE3", 2, 'C'},
    {Section::ClaimScreen, "COMMAND=0", 0, 0, Slot::EndSection},
    // [PROCESSING]
    {Section::Processing, "CHECKNAME=OFF", 1, 'A'},
    {Section::Processing, "CHECKNAME=ON", 1, 'B'},
    {Section::Processing, "CHECKADDRESS=OFF", 2, 'A'},
    {Section::Processing, "CHECKADDRESS=ON", 2, 'B'},
    {Section::Processing, "CHECKDOB=OFF", 3, 'A'},
    {Section::Processing, "CHECKDOB=ON", 3, 'B'},
    {Section::Processing, "CHECKREFID=OFF", 4, 'A'},
    {Section::Processing, "CHECKREFID=ON", 4, 'B'},
    {Section::Processing, "CHECKALTID=OFF", 5, 'A'},
    {Section::Processing, "CHECKALTID=ON", 5, 'B'},
    {Section::Processing, "CHECKINSID=OFF", 6, 'A'},
    {Section::Processing, "CHECKINSID=ON", 6, 'B'},
    {Section::Processing, "CHECKPROVNAME=OFF", 7, 'A'},
    {Section::Processing, "CHECKPROVNAME=ON", 7, 'B'},
    {Section::Processing, "CHECKPROVID=OFF", 8, 'A'},
    {Section::Processing, "CHECKPROVID=ON", 8, 'B'},
    {Section::Processing, "CHECKGENDER=OFF", 9, 'A'},
    {Section::Processing, "CHECKGENDER=ON", 9, 'B'},
    {Section::Processing, "CHECKPAYERID=OFF", 10, 'A'},
    {Section::Processing, "CHECKPAYERID=ON", 10, 'B'},
    {Section::Processing, "COMMAND=0", 0, 0, Slot::EndSection},
    // [TRANSLATOR]: no end line
    {Section::Translator, "COMMAND=", 0, 0, Slot::TranslatorCommand, 0},
    // [X12]
    {Section::X12, "TRANSACTIONSEGOFFSET=", 0, 0, Slot::TransactionSegOffset, 1},
    {Section::X12, "USE=ALTID", 1, 'B'},
    {Section::X12, "INTERCHANGECONTROL=CARRIER", 2, 'A'},
    {Section::X12, "INTERCHANGECONTROL=CLEARING", 2, 'B'},
    {Section::X12, "FUNCTIONALGROUP=", 3, 'A'},
    {Section::X12, "TRANSACTIONSET=SINGLE", 4, 'A'},
    {Section::X12, "TRANSACTIONSET=MULTIPLE", 4, 'B'},
    {Section::X12, "PROVIDERHIERARCH=SINGLE", 5, 'A'},
    {Section::X12, "PROVIDERHIERARCH=MULTIPLE", 5, 'B'},
    {Section::X12, "INTERCHANGENUMBERING=TYPEA", 6, 'A'},
    {Section::X12, "INTERCHANGENUMBERING=TYPEB", 6, 'B'},
    {Section::X12, "INTERCHANGENUMBERING=TYPEC", 6, 'C'},
    {Section::X12, "INTERCHANGENUMBERING=TYPED", 6, 'D'},
    {Section::X12, "INTERCHANGENUMBERING=TYPEE", 6, 'E'},
    {Section::X12, "INTERCHANGENUMBERING=TYPEF", 6, 'F'},
    {Section::X12, "INTERCHANGENUMBERING=TYPEG", 6, 'G'},
    {Section::X12, "INTERCHANGENUMBERING=TYPEH", 6, 'H'},
    {Section::X12, "EXTENSION=TCF", 7, 'A'},
    {Section::X12, "EXTENSION=TYPE", 7, 'B'},
    {Section::X12, "BATCHTYPE=PROFESSIONAL", 8, 'A'},
    {Section::X12, "BATCHTYPE=INSTITUTIONAL", 8, 'B'},
    {Section::X12, "NPI=ON", 9, 'A'},
    {Section::X12, "NPI=OFF", 9, 'B'},
    {Section::X12, "SORT=INVOICE", 10, 'A'},
    {Section::X12, "SORT=SUBSCRIBER", 10, 'B'},
    {Section::X12, "OTHERINSURANCE=ON", 11, 'A'},
    {Section::X12, "OTHERINSURANCE=PAID", 11, 'B'},
    // [HCFA1500] and [CMS1500]: no end line
    {Section::Form, "BOX26=ALTID", 1, 'B'},
    {Section::Form, "BOX26=SSN", 1, 'C'},
    {Section::Form, "BOX26=LOCALUSE", 1, 'D'},
    {Section::Form, "BOX27=OFF", 2, 'C'},
    {Section::Form, "BOX27=YESALWAYS", 2, 'B'},
    {Section::Form, "BOX12=ONFILE", 3, 'B'},
    {Section::Form, "BOX13=ONFILE", 4, 'B'},
    {Section::Form, "BOX25=OFF", 5, 'B'},
    {Section::Form, "BOX33=OFF", 6, 'B'},
    {Section::Form, "BOX9=ON", 7, 'A'},
    {Section::Form, "BOX9=OFF", 7, 'B'},
    {Section::Form, "BOX9=YESALWAYS", 7, 'C'},
    {Section::Form, "BOX12=DATEOFF", 8, 'A'},
    {Section::Form, "BOX12=TODAY", 8, 'B'},
    {Section::Form, "BOX24=DOUBLE", 9, 'B'},
    {Section::Form, "BOX31=PROVIDERIDON", 10, 'B'},
    {Section::Form, "BOX31=DATEONLY", 10, 'C'},
    {Section::Form, "BOX31=OFF", 10, 'D'},
    {Section::Form, "BOX31=PROVIDERIDOFF", 10, 'E'},
    {Section::Form, "BOX31=LOCALUSE", 10, 'F'},
    {Section::Form, "TOP=OFF", 11, 'A'},
    {Section::Form, "TOP=SYSTEMIDON", 11, 'B'},
    {Section::Form, "TOP=SUBMITTERIDON", 11, 'C'},
    {Section::Form, "TOP=INSURANCEIDON", 11, 'D'},
    {Section::Form, "TOP=IDOFF", 11, 'E'},
    {Section::Form, "BOX21=DECIMALON", 12, 'B'},
    {Section::Form, "DATECTL=MMDDYY", 13, 'A'},
    {Section::Form, "DATECTL=MMDDCCYY", 13, 'B'},
    {Section::Form, "BOX24J=OFF", 14, 'E'},
    {Section::Form, "BOX24K=PROVINSID", 14, 'B'},
    {Section::Form, "BOX24K=REFSINSID", 14, 'C'},
    {Section::Form, "BOX24K=INSTINSID", 14, 'D'},
    {Section::Form, "FORM=PREPRINTEDNOCHOICE", 15, 'A'},
    {Section::Form, "FORM=PREPRINTED", 15, 'B'},
    {Section::Form, "FORM=ARTWORK", 15, 'C'},
    {Section::Form, "PROCLINE=DESC10", 16, 'B'},
    {Section::Form, "PROCLINE=DESC16", 16, 'C'},
    {Section::Form, "FORM=NORMALELITE", 17, 'A'},
    {Section::Form, "FORM=UPPERELITE", 17, 'B'},
    {Section::Form, "BOX20=NO", 18, 'B'},
    {Section::Form, "BOX20=YES", 18, 'C'},
    {Section::Form, "BOX20=BOX28", 19, 'B'},
    {Section::Form, "BOX23=SITEID", 20, 'B'},
    {Section::Form, "BOX24E=DX", 21, 'B'},
    {Section::Form, "BOX24E=OFF", 21, 'C'},
    {Section::Form, "BOX21=OFF", 22, 'B'},
    {Section::Form, "BOX32=ONALWAYS", 23, 'B'},
    {Section::Form, "BOX24B=1992", 24, 'A'},
    {Section::Form, "BOX24B=1984", 24, 'B'},
    {Section::Form, "BOX24B=OFF", 24, 'C'},
    {Section::Form, "SETPOS=", 24, 'D', Slot::SetPos, 1},
    {Section::Form, "BOX33=PHONEOFF", 25, 'A'},
    {Section::Form, "BOX33=PHONEON", 25, 'B'},
    {Section::Form, "BOX24G=NORMAL", 26, 'A'},
    {Section::Form, "BOX24G=MAX", 26, 'B'},
    {Section::Form, "BOX24G=TWOPOS", 26, 'C'},
    {Section::Form, "BOX24G=THREEPOS", 26, 'D'},
    {Section::Form, "BOX24C=OFF", 27, 'B'},
    {Section::Form, "SETTOS=", 27, 'C', Slot::SetTos, 1},
    {Section::Form, "BOX14=OFF", 28, 'B'},
    {Section::Form, "FONT=ARIAL8", 29, 'A'},
    {Section::Form, "FONT=COURRIERNEW8", 29, 'B'},
    {Section::Form, "FONT=TIMESNEWROMAN8", 29, 'C'},
    {Section::Form, "FONT=SANSERIF8", 29, 'D'},
    {Section::Form, "FONT=ARIAL10", 29, 'E'},
    {Section::Form, "FONT=COURRIERNEW10", 29, 'F'},
    {Section::Form, "FONT=TIMESNEWROMAN10", 29, 'G'},
    {Section::Form, "FONT=SANSERIF10", 29, 'H'},
    {Section::Form, "FONT=ARIAL12", 29, 'I'},
    {Section::Form, "FONT=COURRIERNEW12", 29, 'J'},
    {Section::Form, "FONT=SANSERIF12", 29, 'L'},
    {Section::Form, "TOPOFFSET=0", 30, 'Z'},
    {Section::Form, "TOPOFFSET=10", 30, 'C'},
    {Section::Form, "TOPOFFSET=15", 30, 'D'},
    {Section::Form, "TOPOFFSET=20", 30, 'E'},
    {Section::Form, "TOPOFFSET=25", 30, 'F'},
    {Section::Form, "TOPOFFSET=30", 30, 'G'},
    {Section::Form, "TOPOFFSET=35", 30, 'H'},
    {Section::Form, "TOPOFFSET=40", 30, 'I'},
    {Section::Form, "TOPOFFSET=45", 30, 'J'},
    {Section::Form, "TOPOFFSET=50", 30, 'K'},
    {Section::Form, "TOPOFFSET=55", 30, 'L'},
    {Section::Form, "TOPOFFSET=5", 30, 'B'},
    {Section::Form, "TOPOFFSET=60", 30, 'M'},
    {Section::Form, "BOX4=OFF", 31, 'B'},
    {Section::Form, "BOX4=YESALWAYS", 31, 'C'},
    {Section::Form, "BOX6=OFF", 32, 'B'},
    {Section::Form, "BOX8=OFF", 33, 'B'},
    {Section::Form, "BOX10=OFF", 34, 'B'},
    {Section::Form, "BOX11=OFF", 35, 'B'},
    {Section::Form, "BOX29=OFF", 36, 'B'},
    {Section::Form, "BOX30=OFF", 37, 'B'},
    {Section::Form, "BOX30=BOX28", 37, 'C'},
    {Section::Form, "BOX24D=DESCRIPTION", 38, 'B'},
    {Section::Form, "FORMREVISION=0805", 39, 'A'},
    {Section::Form, "FORMREVISION=1290", 39, 'B'},
    {Section::Form, "FORMREVISION=0212", 39, 'C'},
    {Section::Form, "TEXTFORMCONTROL=FLAT", 40, 'A'},
    {Section::Form, "TEXTFORMCONTROL=FORMFEED", 40, 'B'},
    {Section::Form, "BOX1=OFF", 41, 'B'},
    {Section::Form, "ICDTYPE=ICD10", 42, 'A'},
    {Section::Form, "ICDTYPE=ICD9", 42, 'B'},
    {Section::Form, "SETTOSUDF1=", 0, 0, Slot::SetTosUdf1, 1},
    {Section::Form, "SETTOSUDF2=", 0, 0, Slot::SetTosUdf2, 1},
    {Section::Form, "SETTOSUDF3=", 0, 0, Slot::SetTosUdf3, 1},
    {Section::Form, "SETTOSUDF4=", 0, 0, Slot::SetTosUdf4, 1},
    {Section::Form, "SETTOSUDF5=", 0, 0, Slot::SetTosUdf5, 1},
    // [STATEMENT] and [REPORT]
    {Section::Statement, "COMMAND=0", 0, 0, Slot::EndSection},
    {Section::Report, "COMMAND=0", 0, 0, Slot::EndSection},
};

// Section priority when several are being read.
constexpr Section kPriority[] = {Section::System,     Section::Enrollment, Section::ClaimScreen,
                                 Section::Processing, Section::Translator, Section::X12,
                                 Section::Form,       Section::Statement,  Section::Report};

// Default for both communications values, returned as 48 blanks when no key sets them.
const std::string kFortyEightBlanks(48, ' ');

// State of one walk over the settings lines.
struct Reader {
  // With selectIdentities false, no [PROCESSING-, [HCFA1500-, [CMS1500- or [X12- identity header
  // is ever selected.
  Reader(std::optional<SettingsMode> readMode, std::string_view wanted, SettingsFlagStrings& flagStrings,
         bool selectIdentities = true)
      : mode(readMode), identity(toUpper(wanted)), selectsIdentities(selectIdentities), flags(flagStrings) {}

  std::optional<SettingsMode> mode;  // nullopt: the data-folder read, which selects no mode
  std::string identity;    // upper-cased
  bool selectsIdentities;  // false: no identity section is ever selected
  SettingsFlagStrings& flags;

  // The sections the headers so far have switched on; key() reads the first of them in kPriority.
  std::array<bool, kSectionCount> reading{};  // per Section
  // A form line is read while either form header is on; syncForm keeps on(Section::Form) equal to
  // hcfaOn || cmsOn.
  bool hcfaOn = false, cmsOn = false;          // the two form sections
  std::string communications = kFortyEightBlanks;
  std::string communicationsDirectory = kFortyEightBlanks;
  std::optional<std::string> dataDirectory;
  // These are the defaults returned when no SETPOS=, SETTOS=, SETTOSUDFn= or offset value is
  // taken: two blanks, one blank and 0.
  std::string setPos = "  ";
  std::string setTos = " ";
  long segOffset = 0;

  // Only these two modes read X12 sections; the data-folder read has no mode and never reads them.
  bool x12Modes() const {
    return mode == SettingsMode::X12Flags || mode == SettingsMode::TransactionSegmentOffset;
  }
  bool& on(Section s) { return reading[static_cast<std::size_t>(s)]; }
  // Switches every section off, both form flags included, then turns the given one on. With
  // nullopt everything stays off, so the key lines that follow are ignored until another header.
  void only(std::optional<Section> s) {
    reading.fill(false);
    hcfaOn = cmsOn = false;
    if (s) on(*s) = true;
  }
  void syncForm() { on(Section::Form) = hcfaOn || cmsOn; }

  // The identity of an identity-section header: the (up to) eight
  // characters after the dash; nullopt when the header is too short.
  std::optional<std::string> identityOf(const std::string& line, std::size_t prefix, std::size_t minimum) const {
    // prefix covers the header text up to and including the dash. For "[PROCESSING-AB12]" with
    // prefix 12 the result is "AB12]", because up to eight characters are taken and the closing
    // bracket is included when the identity is shorter.
    if (line.size() < prefix + minimum) return std::nullopt;
    return line.substr(prefix, 8);
  }
  bool selected(const std::string& id) const { return selectsIdentities && matchesKey(id, identity); }

  // Returns true when the line is a section header.
  bool header(const std::string& line) {
    // Plain headers switch to their one section through only(). An identity header switches its
    // section on only when selected; otherwise it turns everything off (processing) or clears just
    // its own flag (form and X12).
    if (line.empty() || line[0] != '[') return false;
    if (matchesKey(line, "[SYSTEM]")) return only(Section::System), true;
    if (matchesKey(line, "[CLAIM SCREEN]")) return only(Section::ClaimScreen), true;
    if (matchesKey(line, "[PROCESSING]")) return only(Section::Processing), true;
    // A header too short to carry an identity is not taken as a header here. Matching no later
    // test, it returns false, and run() hands it to key().
    if (matchesKey(line, "[PROCESSING-")) {
      if (auto id = identityOf(line, 12, 4)) {
        only(selected(*id) ? std::optional(Section::Processing) : std::nullopt);
        return true;
      }
    }
    if (matchesKey(line, "[ENROLLMENT SCREEN]")) return only(Section::Enrollment), true;
    if (matchesKey(line, "[TRANSLATOR]")) return only(Section::Translator), true;
    if (matchesKey(line, "[HCFA1500]")) {
      only(std::nullopt);
      hcfaOn = true;
      syncForm();
      return true;
    }
    if (matchesKey(line, "[CMS1500]")) {
      only(std::nullopt);
      cmsOn = true;
      syncForm();
      return true;
    }
    // Identity form headers do not call only(), so sections already on stay on, and key() then
    // reads whichever of them comes first in kPriority.
    if (matchesKey(line, "[HCFA1500-")) {
      if (auto id = identityOf(line, 10, 4)) {
        hcfaOn = selected(*id);
        syncForm();
        return true;
      }
    }
    if (matchesKey(line, "[CMS1500-")) {
      if (auto id = identityOf(line, 9, 4)) {
        cmsOn = selected(*id);
        syncForm();
        return true;
      }
    }
    if (matchesKey(line, "[X12]")) {
      // Outside the X12 modes an [X12] header turns every section off, so every key line is
      // ignored until the next header that switches a section on.
      only(x12Modes() ? std::optional(Section::X12) : std::nullopt);
      return true;
    }
    if (matchesKey(line, "[X12-")) {
      // An [X12-] identity needs at least seven characters after the dash and, like the form
      // identities, changes only the X12 flag.
      if (auto id = identityOf(line, 5, 7)) {
        on(Section::X12) = x12Modes() && selected(*id);
        return true;
      }
    }
    if (matchesKey(line, "[STATEMENT]")) return only(Section::Statement), true;
    if (matchesKey(line, "[REPORT]")) return only(Section::Report), true;
    return false;
  }

  // Translator, Statement and Report have no flag string, so no letter is written for them. pass5,
  // pass7, pass8 and pass9 are never reached from here.
  std::string* flagsOf(Section s) {
    switch (s) {
      case Section::System: return &flags.system;
      case Section::Enrollment: return &flags.enrollment;
      case Section::ClaimScreen: return &flags.claimScreen;
      case Section::Processing: return &flags.processing;
      case Section::X12: return &flags.x12;
      case Section::Form: return &flags.form;
      default: return nullptr;
    }
  }

  // Applies a value slot; returns false when the value is too short.
  bool takeValue(const KeyRule& rule, const SettingsLine& line) {
    // The value is the text after the key. value keeps the original case, while upperValue feeds
    // the SETPOS, SETTOS, SETTOSUDFn and offset slots.
    const std::string value = line.text.substr(rule.key.size());
    const std::string upperValue = line.upper.substr(rule.key.size());
    // A value that is too short makes key() move on to later rules, so "DATACOMMUNICATIONS=X" (one
    // character against a minimum of 2) leaves communications unchanged.
    if (value.size() < rule.minValue) return false;
    switch (rule.slot) {
      case Slot::DataCommunications: communications = value; break;
      case Slot::TranslatorCommand:
        communications = value;
        // Padded with blanks to at least 48 characters; a longer command is kept whole.
        if (communications.size() < 48) communications.resize(48, ' ');
        break;
      case Slot::CommunicationsDirectory: communicationsDirectory = value; break;
      case Slot::DataDirectory: dataDirectory = value; break;
      case Slot::SetPos: setPos = upperValue; break;
      case Slot::SetTos: setTos = upperValue; break;
      case Slot::SetTosUdf1:
      case Slot::SetTosUdf2:
      case Slot::SetTosUdf3:
      case Slot::SetTosUdf4:
      case Slot::SetTosUdf5:
        // A SETTOSUDFn= line counts only when the read mode is that n's mode. Otherwise it is
        // accepted but changes nothing, and it still ends the rule walk.
        if (mode == udfModeOf(rule.slot)) setTos = upperValue;
        break;
      case Slot::TransactionSegOffset: {
        // In any other mode the line is refused, so the offset stays 0.
        if (mode != SettingsMode::TransactionSegmentOffset) return false;
        long n = 0;
        // Reads leading digits only and stops at the first other character, so "12AB" gives 12.
        // Once n reaches 100000000 further digits are dropped, so n stays at most 999999999.
        for (char c : upperValue) {
          if (c < '0' || c > '9') break;
          if (n < 100000000) n = n * 10 + (c - '0');
        }
        segOffset = n;
        break;
      }
      default: break;
    }
    return true;
  }

  void key(const SettingsLine& line) {
    std::optional<Section> current;
    // The first section switched on in kPriority decides which rules apply; with none on, the line
    // is ignored.
    for (Section s : kPriority)
      if (on(s)) {
        current = s;
        break;
      }
    if (!current) return;
    // Rules are tried in table order, and the first that applies ends the walk. Longer keys
    // therefore stand before shorter ones they begin with: PURGESYSTEM=CLEARINGSOLO before
    // PURGESYSTEM=CLEARING, and TOPOFFSET=50 before TOPOFFSET=5.
    for (const KeyRule& rule : kKeyRules) {
      if (rule.section != *current || !matchesKey(line.upper, rule.key)) continue;
      if (rule.slot == Slot::EndSection) {
        // COMMAND=0 switches off only the current section; a following line is read under the next
        // section still on, if any.
        on(*current) = false;
        return;
      }
      // A refused value falls through to the next rule instead of ending the walk.
      if (rule.slot != Slot::None && !takeValue(rule, line)) continue;
      // For SETPOS= and SETTOS= the letter is written as well as the value: "SETPOS=12" in a form
      // section sets setPos to "12" and character 24 of flags.form to 'D'.
      if (rule.position > 0) {
        std::string* target = flagsOf(*current);
        const auto index = static_cast<std::size_t>(rule.position - 1);
        // Writes only within the string the caller supplied; a position past its end is skipped,
        // so the caller sets the flag strings' lengths.
        if (target && index < target->size()) (*target)[index] = rule.letter;
      }
      return;
    }
  }

  // Header lines only switch sections; every other line, blank ones included, goes to key().
  void run(const SettingsFile& settings) {
    for (const SettingsLine& line : settings.lines())
      if (!header(line.upper)) key(line);
  }
};

}  // namespace

// flags is updated in place for every section walked, whatever the mode. The mode only gates X12
// sections, the SETTOSUDFn values and the segment offset, and it chooses what is returned.
std::string readSettingsValue(SettingsMode mode, std::string_view identity, SettingsFlagStrings& flags,
                              const SettingsFile& settings) {
  Reader reader(mode, identity, flags);
  reader.run(settings);
  switch (mode) {
    case SettingsMode::SystemFlags: return flags.system;
    case SettingsMode::EnrollmentFlags: return flags.enrollment;
    case SettingsMode::ClaimScreenFlags: return flags.claimScreen;
    case SettingsMode::ProcessingFlags: return flags.processing;
    // The pass strings come back exactly as the caller passed them, since no rule writes them.
    case SettingsMode::Pass5: return flags.pass5;
    case SettingsMode::FormFlags: return flags.form;
    case SettingsMode::Pass7: return flags.pass7;
    case SettingsMode::Pass8: return flags.pass8;
    case SettingsMode::Pass9: return flags.pass9;
    case SettingsMode::DataCommunications:
    case SettingsMode::DataCommunicationsAgain: return reader.communications;
    case SettingsMode::CommunicationsFolder: return reader.communicationsDirectory;
    case SettingsMode::SetPos: return reader.setPos;
    case SettingsMode::SetTos:
    case SettingsMode::SetTosUdf1:
    case SettingsMode::SetTosUdf2:
    case SettingsMode::SetTosUdf3:
    case SettingsMode::SetTosUdf4:
    case SettingsMode::SetTosUdf5: return reader.setTos;
    case SettingsMode::X12Flags: return flags.x12;
    // The offset comes back as decimal text, "0" when no line set it.
    case SettingsMode::TransactionSegmentOffset: return std::to_string(reader.segOffset);
  }
  return "";
}

std::string readSettingsValue(SettingsMode mode, std::string_view identity, SettingsFlagStrings& flags) {
  // Loads the settings file from the current folder on each call.
  return readSettingsValue(mode, identity, flags, SettingsFile::load("."));
}

std::string readDataFolderSetting(DataFolderFallback fallback, std::string_view defaultValue,
                                  const SettingsFile& settings) {
  // Letter writes land in this local, which is discarded. With no mode and no identity selection,
  // only DATADIRECTORY= affects the result.
  SettingsFlagStrings unused;
  Reader reader(std::nullopt, "", unused, /*selectIdentities=*/false);
  reader.run(settings);
  // The last DATADIRECTORY= line read wins, and an empty value counts: "DATADIRECTORY=" returns an
  // empty text rather than the fallback.
  if (reader.dataDirectory) return *reader.dataDirectory;
  // Without such a line, GivenDefault returns defaultValue, and any other fallback returns an
  // empty text.
  return fallback == DataFolderFallback::GivenDefault ? std::string(defaultValue) : std::string();
}

std::string readDataFolderSetting(DataFolderFallback fallback, std::string_view defaultValue) {
  return readDataFolderSetting(fallback, defaultValue, SettingsFile::load("."));
}

}  // namespace qv
