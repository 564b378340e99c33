// The one reader of a request's options: which token names which keyword,
// and the values it carries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/parse_request.h"

namespace {

// The options read back as one line of the flags set and the values given,
// so that a case shows every field at once.
std::string summary(const qv::RequestOptions& o) {
  std::string s;
  auto flag = [&](bool on, const char* name) {
    if (on) s += std::string(name) + " ";
  };
  flag(o.headerLine, "HO");
  flag(o.overwrite, "OW");
  flag(o.debug, "DEBUG");
  flag(o.perLine, "SL");
  flag(o.multiLine, "ML");
  flag(o.mapLog, "MAPLOG");
  flag(o.deleteSource, "DS");
  flag(o.errorFiles, "ERR");
  flag(o.noBrowser, "IC");
  flag(o.statusOnly, "ST");
  flag(o.startOffset, "SO");
  auto value = [&](const std::string& v, const char* name) {
    if (!v.empty()) s += std::string(name) + "[" + v + "] ";
  };
  value(o.defaultMapPath, "DEFAULTMAPPATH");
  value(o.mapPath, "MAPPATH");
  value(o.map, "MAP");
  value(o.parseLog, "PARSELOG");
  if (o.schemaGiven) s += "SCHEMA[" + o.schema + "] ";
  return s;
}

}  // namespace

TEST(RequestOptions, EachTokenNamesAtMostOneKeyword) {
  struct Case {
    const char* options;
    const char* expected;
  } cases[] = {
      {"", ""},
      {",,", ""},
      {"HO,OW,DEBUG,SL,ML", "HO OW DEBUG SL ML "},
      {"ho,Ow,debug2,SLX,mlx", "HO OW DEBUG SL ML "},  // case ignored; the keyword begins the token
      {"MAPLOG,ERRORS,IC,STATUS,SO", "MAPLOG ERR IC ST SO "},
      {"ML ,ic \t,ST\t", "ML IC ST "},  // blanks and tabs after a token are not part of it
      {" ML,\tic, DS", ""},              // a token that begins with a blank names nothing
      {"DS", "DS "},
      {"ds ", "DS "},
      {"DSN=prod", ""},  // DS must be the whole token: a data source name deletes nothing
      {"DSX,XDS,H O,UNKNOWN", ""},
      {"MAP=837p.cfg", "MAP[837p.cfg] "},  // MAP= is not MAPLOG, nor MAPPATH= MAP=
      {"mappath= maps ,DEFAULTMAPPATH=def", "DEFAULTMAPPATH[def] MAPPATH[maps] "},
      {"PARSELOG=run1.log,PARSELOG= run2.log", "PARSELOG[run2.log] "},  // the last value counts
      {"SCHEMA= a.dbs ,MAPLOG", "MAPLOG SCHEMA[a.dbs] "},
      {"SCHEMA=", "SCHEMA[] "},  // given, though empty
      {"MAP", ""},               // a value keyword needs its "="
  };
  for (const Case& c : cases) EXPECT_EQ(summary(qv::readRequestOptions(c.options)), c.expected) << c.options;
}

TEST(RequestOptions, VisitorSeesTokensInOrderWithValues) {
  std::vector<std::string> seen;
  qv::readRequestOptions("PARSELOG=a.log,X,MAPLOG,PARSELOG=b.log", [&](qv::OptionKeyword k, std::string_view value) {
    seen.push_back(std::to_string(static_cast<int>(k)) + ":" + std::string(value));
  });
  const std::string parseLog = std::to_string(static_cast<int>(qv::OptionKeyword::ParseLog));
  const std::string mapLog = std::to_string(static_cast<int>(qv::OptionKeyword::MapLog));
  EXPECT_EQ(seen, (std::vector<std::string>{parseLog + ":a.log", mapLog + ":", parseLog + ":b.log"}));

  const qv::ParseRequest request{"X12,CSV", "", "", "x,ML ", "", ""};
  EXPECT_TRUE(qv::requestHasOption(request, qv::OptionKeyword::MultiLine));
  EXPECT_FALSE(qv::requestHasOption(request, qv::OptionKeyword::PerLine));
}

TEST(RequestType, ReadOnceFromItsTextWithItsPredicates) {
  using qv::RequestType;
  struct Case {
    const char* text;
    RequestType type;
    bool tables, x12Source, x12Target;
  };
  const Case cases[] = {
      {"X12,ODBC", RequestType::X12ToTables, true, true, false},
      {" x12,odbc ", RequestType::X12ToTables, true, true, false},  // blanks and case do not matter
      {"X12,CSV", RequestType::X12ToCsv, false, true, false},
      {"x12,xml", RequestType::X12ToXml, false, true, false},
      {"CSV,X12", RequestType::CsvToX12, false, false, true},
      {"XML,X12", RequestType::XmlToX12, false, false, true},
      {"HL7,CSV", RequestType::Hl7ToCsv, false, false, false},
      {"X12", RequestType::Unknown, false, false, false},  // the output type not chosen
      {"", RequestType::Unknown, false, false, false},
  };
  for (const Case& c : cases) {
    const RequestType type = qv::requestTypeOf(c.text);
    EXPECT_EQ(type, c.type) << c.text;
    EXPECT_EQ(qv::writesTables(type), c.tables) << c.text;
    EXPECT_EQ(qv::readsX12(type), c.x12Source) << c.text;
    EXPECT_EQ(qv::writesX12(type), c.x12Target) << c.text;
    if (type != RequestType::Unknown) {
      EXPECT_EQ(qv::requestTypeOf(qv::requestTypeKey(type)), type) << c.text;
    }
  }
}
