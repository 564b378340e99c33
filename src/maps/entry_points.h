// Parser maps, the field table and the map tools by the names that issues
// use for them; each one forwards to the function that says what it does.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "maps/data_dictionary.h"
#include "maps/default_map.h"
#include "maps/map_templates.h"
#include "maps/parser_field_table.h"

namespace qv {

// The segment walk.
bool CTL61100V(std::string_view element, std::string_view qualifierColumn);           // qualifierAccepts
std::vector<std::string> CTL61100AB(const ParserFieldTable& table, FieldTableList list);  // fieldTableList

// Map generation.
std::string CTL61300B(const std::string& industryType,
                      const std::filesystem::path& workingFolder);  // generateParserMap
TransactionIndex CTL61300C();                                       // askTransaction
VersionOption CTL61300E();                                          // askVersionOption
int CTL61300D(const std::string& question, int defaultNumber);      // askCount
std::string CTL61300T();                                            // askIndustryType
std::string CTL61300U(const std::string& industryType);             // askIndustryMapName
std::string CTLD61300H(const std::string& proposedPath, const std::string& text);  // saveMapDialog
std::string CTLD61300I(const std::string& path, const std::string& text);  // writeMapFile, returns the trimmed path

// The Parser Mapping Tool's lists and views.
std::vector<std::string> CTLD61300J(const std::filesystem::path& workingFolder,
                                    const std::vector<std::string>& previous);  // listMapFiles
std::vector<std::string> CTLD61300N(const std::filesystem::path& path,
                                    const std::vector<std::string>& previous);  // reviewMapLines
std::string CTLD61300O(const std::string& line);                                // labelledFieldView
std::string CTL61300G(const std::string& path);                                 // selectedFileText
std::string CTLD61300P(std::size_t column, const std::string& value,
                       const std::string& view);                                // appendLabelledColumn
std::string CTL61300F(const std::vector<std::string>& row, std::size_t n);      // gridCell
std::string CTLD61300M(const std::vector<std::string>& row, std::size_t n);     // gridCell
std::string CTLD61300K(const std::vector<std::string>& list, std::size_t n);    // mapListEntry
std::string CTLD61300L(const std::filesystem::path& path);                      // readMapText
std::string CTL61300AB(long lineNumber, const std::string& text);               // substituteLineNumber
std::string CTL61300A(const std::string& text,
                      const std::filesystem::path& startFolder);                // replaceConfigurationText

// Default maps: CTLD61300Q(name, Find) is findDefaultMap, (name, Create)
// createDefaultMap.
std::string CTLD61300Q(const std::string& mapName, DefaultMapMode mode);
void CTLD61300R(bool enabled, const std::string& industryType);  // offerDefaultMapSet
bool CTLD61300S(const std::string& industryType);                // defaultMapSetPresent

// Windows.
void CTLD61300(const std::string& flag, const std::string& industryType, const std::filesystem::path& startFolder,
               const std::filesystem::path& folder);  // openMappingTool
void CTLD63500();                                     // openDataDictionary

// The data dictionary (folder: where test1.ini and the tables live; settings:
// its test1.ini).
DictionaryNode CTLD63500A(const std::filesystem::path& folder);  // dictionaryTree
DictionaryNode CTLD63500C(const std::filesystem::path& folder);  // dictionaryTree
std::string CTLD63500D(const std::string& nodeText, const std::filesystem::path& folder,
                       DictionaryTree tree);                                  // chooseDictionaryNode
DictionaryNode CTLD63500F(const std::string& fieldNodeText, const std::filesystem::path& folder);  // fieldDetailTree
DictionaryNode CTLD63500I(const std::string& fieldNodeText, const std::filesystem::path& folder);  // fieldDetailTree
void CTLD63500E(const std::filesystem::path& settings, const std::string& table,
                const std::string& section);                                  // enterDictionaryTable
std::string CTLD63500B(const std::filesystem::path& settings, const std::string& section, const std::string& key,
                       const std::string& value);                             // writeDictionarySetting
std::string CTLD63500H(const std::filesystem::path& settings, const std::string& section,
                       const std::string& key);                               // readDictionarySetting
void CTLD63500G(const std::filesystem::path& folder, const std::string& table);  // buildDictionaryTable
void CTL63500C(const std::string& table);        // buildDictionaryTable in the current folder
void CTLD63501();                                 // openDictionaryOptions
void CTLD63502(const std::string& nodeText, const std::filesystem::path& folder,
               TableDialogMode mode);             // openDictionaryTableDialog
std::string CTLD63502A(const std::filesystem::path& settings,
                       const DictionaryTableDefinition& table);  // storeDictionaryTable
DictionaryNode CTLD63502B();                                     // additionalFunctionsTree
void CTLD63502C(const std::string& nodeText, const std::filesystem::path& folder, const std::string& table,
                const std::string& folderField);                 // chooseAdditionalFunction
void CTLD63503(const std::filesystem::path& folder, const std::string& target,
               FieldDialogMode mode);                            // openDictionaryFieldDialog
std::string CTLD63503A(const std::filesystem::path& tableFile, const DictionaryField& field,
                       long recordNumber);                       // writeDictionaryField
std::string CTL63500A(const std::filesystem::path& mapFile,
                      const std::filesystem::path& tableFile);   // importMapFields
DictionaryField CTL63500E(DictionaryField slots, int column, const std::string& value);  // memberForMapColumn
DictionaryField CTL63500F(const std::filesystem::path& tableFile,
                          const DictionaryField& slots);  // writeDictionaryField, then empty slots
void CTL63500B(const std::filesystem::path& source, const std::filesystem::path& destination);  // dictionaryCopyProblem
void CTL63500D(const std::string& first, const std::string& second);                             // does nothing

// Map verification.
void CTL61300V();                                                                  // verifyParserMap
std::string CTL61300W(const std::vector<std::string>& lines, int item);            // mapSummaryItem
std::string CTL61300X(const std::string& line, const std::vector<std::string>& referenceLines);  // takeReferenceLine
std::string CTL61300Y();                                                           // askSourceFileType
std::vector<std::string> CTL61300Z(const std::string& type,
                                   const std::vector<std::string>& lines);        // convertTaggedLines
std::string CTL61300AA(const std::string& type, const std::string& tagName);      // taggedFieldLine

}  // namespace qv
