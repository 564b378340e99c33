// Parse engine throughput: a large generated 837P (5010) read to CSV and to
// XML with a map of about 150 fields, against reading the same file and
// cutting it at the terminator. The file is written to a temporary folder
// at run time (QV_BENCH_MB sets its size in megabytes, 100 by default;
// QV_BENCH_DIR names a folder to write it to and keep it in, with the map
// and the outputs, instead of a temporary folder removed at exit).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "parse/engine/engine.h"

namespace fs = std::filesystem;

namespace {

// Paths of the generated input and its map, with the file's size and segment count, which report
// turns into the bytes and segments rates.
struct BenchFiles {
  fs::path dir, x12, map;
  std::uintmax_t bytes = 0;
  long long segments = 0;
};

// Resizes to exactly n characters, padding with spaces or cutting a longer text, so the ISA fields
// keep their fixed widths.
std::string pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// A valid 837P interchange: one billing provider per 500 subscribers, each
// subscriber with one claim of four service lines.
void writeClaims(const fs::path& file, std::uintmax_t targetBytes, long long& segments) {
  std::ofstream out(file, std::ios::binary);
  std::string isa = "ISA*00*" + pad("", 10) + "*00*" + pad("", 10) + "*ZZ*" + pad("SUBMITTER01", 15) + "*ZZ*" +
                    pad("RECEIVER01", 15) + "*240115*1200*^*00501*000000001*0*P*:~";
  std::string buf;
  // Each segment ends in "~" and a newline, and every segment written counts, ISA, GS, GE and IEA
  // included, so BM_ReadAndSplit's count of '~' should come out equal to segments.
  auto seg = [&](const std::string& s) {
    buf += s;
    buf += "~\n";
    ++segments;
  };
  seg(isa.substr(0, isa.size() - 1));
  seg("GS*HC*SUBMITTER01*RECEIVER01*20240115*1200*1*X*005010X222A1");
  // hl restarts at each set, while claim runs on across sets, so claim ids stay unique over the
  // whole file.
  long long hl = 0, setSegments = 0, sets = 0;
  std::uintmax_t written = 0;
  long long claim = 0;
  // Whole sets are written until the target is reached, so the file exceeds it by up to one set; a
  // target of 0 writes no set at all, leaving ISA, GS, a GE counting 0 sets and IEA.
  while (written < targetBytes) {
    ++sets;
    // Taken before ST, so the count below covers ST through the last service line.
    const long long before = segments;
    seg("ST*837*" + std::to_string(sets) + "*005010X222A1");
    seg("BHT*0019*00*B" + std::to_string(sets) + "*20240115*1200*CH");
    seg("NM1*41*2*SUBMITTER CLINIC*****46*S001");
    seg("PER*IC*JANE CLERK*TE*5555551234");
    seg("NM1*40*2*RECEIVER PLAN*****46*R001");
    hl = 0;
    const long long billing = ++hl;
    seg("HL*" + std::to_string(billing) + "**20*1");
    seg("NM1*85*2*GENERAL CLINIC*****XX*1234567893");
    seg("N3*100 MAIN STREET");
    seg("N4*SPRINGFIELD*IL*62701");
    seg("REF*EI*123456789");
    for (int s = 0; s < 500; ++s) {
      ++claim;
      const std::string id = std::to_string(claim);
      seg("HL*" + std::to_string(++hl) + "*" + std::to_string(billing) + "*22*0");
      seg("SBR*P*18*GRP" + id + "******CI");
      seg("NM1*IL*1*DOE" + id + "*JOHN*Q***MI*SUB" + id);
      seg("N3*" + id + " OAK AVENUE");
      seg("N4*SPRINGFIELD*IL*62704");
      seg("DMG*D8*19700101*M");
      seg("NM1*PR*2*ACME HEALTH*****PI*PAYER01");
      seg("CLM*PCN" + id + "*400***11:B:1*Y*A*Y*Y");
      seg("DTP*431*D8*20240101");
      seg("REF*D9*CLAIMREF" + id);
      seg("HI*ABK:J449*ABF:I10");
      seg("NM1*82*1*SMITH*ANNA****XX*1987654321");
      seg("PRV*PE*PXC*207Q00000X");
      for (int l = 1; l <= 4; ++l) {
        seg("LX*" + std::to_string(l));
        seg("SV1*HC:9921" + std::to_string(l) + ":25*100*UN*1***1:2");
        seg("DTP*472*D8*20240101");
        seg("REF*6R*LINE" + id + "-" + std::to_string(l));
      }
    }
    // Adds one for SE itself: 10 set and billing segments, plus 500 subscribers of 13 segments and
    // 16 service line segments each, plus SE, gives 14511.
    setSegments = segments - before + 1;
    seg("SE*" + std::to_string(setSegments) + "*" + std::to_string(sets));
    // The first set's buffer also holds ISA and GS, so they count toward the target.
    written += buf.size();
    out << buf;
    buf.clear();
  }
  seg("GE*" + std::to_string(sets) + "*1");
  seg("IEA*1*000000001");
  // GE and IEA are written here, after the loop has emptied buf for the last time.
  out << buf;
}

// A hand-written style map: claim-level fields, then four service lines of
// 25 fields each.
void writeMap(const fs::path& file) {
  // Lines end in CR LF; the 51 claim-level fields below and 25 for each of the four lines make 151
  // fields.
  std::string m = "X12TRANSACTIONTYPE=837P\r\nKEYHEADERFIELD=HL,,,20\r\nKEYFIELD=HL,,,22\r\nKEYLINEFIELD=LX\r\n";
  auto f = [&](const std::string& line) { m += "FIELD=" + line + "\r\n"; };
  f("SENDER,15,ISA,,,6,,,,1");
  f("RECEIVER,15,ISA,,,8,,,,1");
  f("ISADATE,6,ISA,,,9,,,,1");
  f("GSSENDER,15,GS,,,2,,,,1");
  f("GSVERSION,12,GS,,,8,,,,1");
  f("BATCH,30,BHT,,,3,,,,1");
  f("SUBMITTER,35,NM1,41,2,3,,,,1");
  f("SUBMITTERID,15,NM1,41,2,9,,,,1");
  f("CONTACT,35,PER,IC,2,2,,,,1");
  f("PHONE,15,PER,IC,2,4,,,,1");
  f("RECEIVERNAME,35,NM1,40,2,3,,,,1");
  f("BILLNAME,35,NM1,85,2,3,,,,2");
  f("BILLNPI,10,NM1,85,2,9,,,,2");
  f("BILLADDR,35,N3,,,1,,BILLNAME,,2,,,,,,NM1,85,2");
  f("BILLCITY,30,N4,,,1,,BILLNAME,,2,,,,,,NM1,85,2");
  f("BILLSTATE,2,N4,,,2,,BILLNAME,,2,,,,,,NM1,85,2");
  f("BILLZIP,10,N4,,,3,,BILLNAME,,2,,,,,,NM1,85,2");
  f("BILLTAXID,10,REF,EI,2,2,,,,2");
  f("PAYERRESP,1,SBR,,,1");
  f("RELATION,2,SBR,,,2");
  f("GROUPNO,30,SBR,,,3");
  f("FILING,2,SBR,,,9");
  f("SUBLNAME,35,NM1,IL,2,3");
  f("SUBFNAME,25,NM1,IL,2,4");
  f("SUBMI,1,NM1,IL,2,5");
  f("SUBID,20,NM1,IL,2,9");
  f("SUBADDR,35,N3,,,1,,SUBID,,,,,,,,NM1,IL,2");
  f("SUBCITY,30,N4,,,1,,SUBID,,,,,,,,NM1,IL,2");
  f("SUBSTATE,2,N4,,,2,,SUBID,,,,,,,,NM1,IL,2");
  f("SUBZIP,10,N4,,,3,,SUBID,,,,,,,,NM1,IL,2");
  f("SUBDOB,8,DMG,D8,2,2,,SUBID");
  f("SUBSEX,1,DMG,D8,2,3,,SUBID");
  f("PAYERNAME,35,NM1,PR,2,3,,SUBID");
  f("PAYERID,15,NM1,PR,2,9,,SUBID");
  f("CLAIMID,30,CLM,,,1,,SUBID");
  f("CLAIMAMT,10,CLM,,,2,,SUBID");
  f("POS,2,CLM,,,5,1,SUBID");
  f("FREQ,1,CLM,,,5,3,SUBID");
  f("SIGNATURE,1,CLM,,,6,,SUBID");
  f("ASSIGN,1,CLM,,,7,,SUBID");
  f("BENEFITS,1,CLM,,,8,,SUBID");
  f("RELEASE,1,CLM,,,9,,SUBID");
  f("ONSETDATE,8,DTP,431,2,3,,CLAIMID");
  f("CLAIMREF,30,REF,D9,2,2,,CLAIMID");
  f("DIAG1,8,HI,,,1,2,CLAIMID");
  f("DIAG2,8,HI,,,2,2,CLAIMID");
  f("DIAG3,8,HI,,,3,2,CLAIMID");
  f("RENDLNAME,35,NM1,82,2,3,,CLAIMID");
  f("RENDFNAME,25,NM1,82,2,4,,CLAIMID");
  f("RENDNPI,10,NM1,82,2,9,,CLAIMID");
  f("TAXONOMY,10,PRV,PE,2,3,,CLAIMID");
  for (int l = 1; l <= 4; ++l) {
    const std::string n = std::to_string(l);
    // Common tail for line fields: the CLAIMID key and the line number n.
    const std::string t = ",,CLAIMID,,," + n;
    f("LINENO" + n + ",3,LX,,,1" + t);
    f("PROC" + n + ",10,SV1,,,1,2,CLAIMID,,," + n);
    f("MODA" + n + ",2,SV1,,,1,3,CLAIMID,,," + n);
    f("MODB" + n + ",2,SV1,,,1,4,CLAIMID,,," + n);
    f("MODC" + n + ",2,SV1,,,1,5,CLAIMID,,," + n);
    f("MODD" + n + ",2,SV1,,,1,6,CLAIMID,,," + n);
    f("CHARGE" + n + ",10,SV1,,,2" + t);
    f("UNITTYPE" + n + ",2,SV1,,,3" + t);
    f("UNITS" + n + ",5,SV1,,,4" + t);
    f("LINEPOS" + n + ",2,SV1,,,5" + t);
    f("DXPTR" + n + ",8,SV1,,,7,1,CLAIMID,,," + n);
    f("DXPTRB" + n + ",8,SV1,,,7,2,CLAIMID,,," + n);
    f("EMERG" + n + ",1,SV1,,,9" + t);
    f("EPSDT" + n + ",1,SV1,,,11" + t);
    f("FAMPLAN" + n + ",1,SV1,,,12" + t);
    f("COPAY" + n + ",1,SV1,,,15" + t);
    f("SVCDATE" + n + ",8,DTP,472,2,3,,CLAIMID,,," + n);
    f("SVCDATEFMT" + n + ",3,DTP,472,2,2,,CLAIMID,,," + n);
    f("LINEREF" + n + ",30,REF,6R,2,2,,CLAIMID,,," + n);
    // The generator writes no REF G1, 9F or X4, no NTE and no LIN segment, so these fields find
    // nothing in the file.
    f("PRIORAUTH" + n + ",30,REF,G1,2,2,,CLAIMID,,," + n);
    f("REFERRAL" + n + ",30,REF,9F,2,2,,CLAIMID,,," + n);
    f("CLIA" + n + ",30,REF,X4,2,2,,CLAIMID,,," + n);
    f("LINENOTE" + n + ",80,NTE,ADD,2,3,,CLAIMID,,," + n);
    f("DRUGQUAL" + n + ",2,LIN,,,2" + t);
    f("DRUGCODE" + n + ",15,LIN,,,3" + t);
  }
  std::ofstream(file, std::ios::binary) << m;
}

const BenchFiles& files() {
  // A function-local static, so the file and map are generated once per process, on the first
  // benchmark's call, before any timed loop.
  static BenchFiles files = [] {
    BenchFiles b;
    const char* keep = std::getenv("QV_BENCH_DIR");
    // The process id in the temporary folder's name keeps runs at the same time apart.
    b.dir = keep && *keep ? fs::path(keep) : fs::temp_directory_path() / ("qv_parse_bench_" + std::to_string(::getpid()));
    fs::create_directories(b.dir);
    const char* mb = std::getenv("QV_BENCH_MB");
    // Decimal megabytes: QV_BENCH_MB=5 gives 5000000 bytes. A value atoll cannot read gives 0,
    // which writes no set.
    const std::uintmax_t target = static_cast<std::uintmax_t>(mb ? std::atoll(mb) : 100) * 1000 * 1000;
    b.x12 = b.dir / "claims.837";
    b.map = b.dir / "bench.cfg";
    writeClaims(b.x12, target, b.segments);
    writeMap(b.map);
    b.bytes = fs::file_size(b.x12);
    if (!(keep && *keep))
      std::atexit([] { fs::remove_all(fs::temp_directory_path() / ("qv_parse_bench_" + std::to_string(::getpid()))); });
    return b;
  }();
  return files;
}

// ru_maxrss is in kilobytes on Linux, so this gives mebibytes. It is the process's high-water
// mark, so it includes the generation and every benchmark run before this one.
double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void report(benchmark::State& state, const BenchFiles& b) {
  // Totals over all iterations; the library divides them by the elapsed time to give the bytes and
  // segments rates.
  state.SetBytesProcessed(static_cast<int64_t>(b.bytes) * state.iterations());
  state.counters["segments/s"] =
      benchmark::Counter(static_cast<double>(b.segments) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["file_MB"] = static_cast<double>(b.bytes) / 1e6;
  state.counters["peak_RSS_MB"] = peakMegabytes();
}

// The floor the engine is measured against: the same file read and cut at every '~' with memchr,
// with no parsing.
void BM_ReadAndSplit(benchmark::State& state) {
  const BenchFiles& b = files();
  for (auto _ : state) {
    qv::FileReadResult file = qv::readFileInChunks(b.x12, 1000000);
    long long count = 0;
    const char* p = file.text.data();
    const char* end = p + file.text.size();
    while (p < end) {
      const void* hit = std::memchr(p, '~', static_cast<std::size_t>(end - p));
      if (!hit) break;
      ++count;
      p = static_cast<const char*>(hit) + 1;
    }
    // Keeps the compiler from dropping the counting loop, whose result is otherwise unused.
    benchmark::DoNotOptimize(count);
  }
  report(state, b);
}

// The arguments are rebuilt on each iteration, and each iteration writes to the same output under
// dir.
void runEngine(benchmark::State& state, const char* type, const char* destination) {
  const BenchFiles& b = files();
  for (auto _ : state) {
    qv::ParseEngineArgs args = qv::engineArgsOf(qv::requestTexts(type, b.x12.string(), (b.dir / destination).string(), ""));
    args.productCode = "V7K2P612";
    args.options.map = b.map.string();
    qv::ParseEngineResult result = qv::runParseEngine(args);
    // On failure the engine's log becomes the benchmark's error text.
    if (!result.ok) state.SkipWithError(result.log.c_str());
    // Overwritten each iteration, so the last run's count is the one reported.
    state.counters["records"] = static_cast<double>(result.records);
  }
  report(state, b);
}

void BM_X12ToCsv(benchmark::State& state) { runEngine(state, "X12,CSV", "out.csv"); }
void BM_X12ToXml(benchmark::State& state) { runEngine(state, "X12,XML", "out.xml"); }

}  // namespace

// Fixed iteration counts replace the library's own choice of how often to run each benchmark over
// the large file.
BENCHMARK(BM_ReadAndSplit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_X12ToCsv)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_X12ToXml)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
