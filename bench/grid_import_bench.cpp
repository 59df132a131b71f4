// CSV import into the string grid next to Python's csv module reading the same file into lists
// and next to miller converting it, all on one UTF-8 file of a million rows (about 100 MB) made
// here; and the import of a
// 1,000,000-cell .xlsx workbook (written here by openpyxl) next to openpyxl reading it in
// read-only mode. Each side runs in a child process of its own, so its wall time and its peak
// memory (maximum resident set) are its own; medians of the repeats are printed with the ratios.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_stats.h"
#include "platform/gui/forms.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/string_grid.h"

namespace {

// Debian's python3, which scripts/deps gives openpyxl; another python3 may stand first in PATH.
const std::string kPython = "/usr/bin/python3";
constexpr int kRepeats = 3;

// 1,000,000 rows of eight fields, about 100 MB of UTF-8 as this platform's spreadsheets export it:
// numbers with decimal commas and the euro sign, names with umlauts, dates, now and then a quoted
// field with the delimiter, doubled quotes or a line break inside, and an address.
constexpr long long kCsvRows = 1'000'000;

std::string MakeCsv(const std::string& Path) {
  std::mt19937 rng(7);
  std::ofstream out(Path, std::ios::binary);
  const char* names[] = {"M\xC3\xBCller", "Schr\xC3\xB6" "der", "Gr\xC3\xB6\xC3\x9F" "e", "J\xC3\xA4ger",
                         "Wei\xC3\x9F", "Huber", "Keller", "Brunner"};
  std::string line;
  for (long long row = 0; row < kCsvRows; ++row) {
    line.clear();
    line += std::to_string(row) + ';' + names[rng() % 8] + ';' + std::to_string(rng() % 100000) + ',' +
            std::to_string(rng() % 100) + " \xE2\x82\xAC;" + std::to_string(1 + rng() % 28) + ".0" +
            std::to_string(1 + rng() % 9) + ".2024;";
    switch (rng() % 8) {
      case 0: line += "\"Zeile eins\r\nZeile zwei\""; break;
      case 1: line += "\"mit ; Trenner\""; break;
      case 2: line += "\"sagt \"\"hallo\"\"\""; break;
      default: line += "frei"; break;
    }
    line += ";" + std::to_string(rng()) + ";Stra\xC3\x9F" "e " + std::to_string(rng() % 200) + ", 50667 K\xC3\xB6ln Altstadt-Nord;" +
            std::to_string(rng() % 1000) + "\r\n";
    out << line;
  }
  return Path;
}

struct Run {
  double ms = 0;
  double peakMb = 0;
};

// Runs Body in a child process; its wall time and peak resident memory.
template <class F>
Run InChild(F&& Body) {
  Run r;
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) _exit(Body());
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  r.peakMb = usage.ru_maxrss / 1024.0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "child failed (status %d)\n", status);
  return r;
}

double FileMb(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary | std::ios::ate);
  return double(in.tellg()) / (1 << 20);
}

// The process's resident memory now, in MB.
double ResidentMb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// Where the grid's child leaves the memory its import needed above the cells it keeps: the peak
// less what stays resident with the cells loaded.
const std::string kExtraPath = "/tmp/qv_grid_import_bench.extra";

int GridImport(int argc, char** argv, const std::string& Path) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  RegisterGridDataWithGrid();
  auto form = std::make_unique<TForm>(nullptr);
  auto* grid = new TQvStringGrid(form.get());
  grid->SetParent(form.get());
  GridDataFeatures(*grid)->ImportCSVFile(Path, false, -1, -1);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::ofstream(kExtraPath) << usage.ru_maxrss / 1024.0 - ResidentMb();
  std::fprintf(stderr, "grid: %d rows, %d columns\n", grid->RowCount(), grid->ColCount());
  std::fflush(stderr);
  // The process ends here: tearing down the 10 million cells is not the import.
  _exit(grid->RowCount() > 1 ? 0 : 1);
}

// 100,000 rows of 10 cells: numbers, texts, dates and decimals, as a report export holds them.
constexpr int kBookRows = 100'000;
constexpr int kBookCols = 10;

bool MakeWorkbook(const std::string& Path) {
  const std::string script =
      "import datetime, sys\n"
      "import openpyxl\n"
      "wb = openpyxl.Workbook(write_only=True)\n"
      "ws = wb.create_sheet('Daten')\n"
      "d = datetime.date(2024, 1, 1)\n"
      "for r in range(" + std::to_string(kBookRows) + "):\n"
      "    ws.append([r, 'Name %d' % (r % 977), r * 1.25, d + datetime.timedelta(days=r % 365), 'x',\n"
      "               r % 13, 'Ort %d' % (r % 31), r / 7.0, 'frei', r * 3])\n"
      "wb.save(sys.argv[1])\n";
  const std::string scriptPath = Path + ".py";
  std::ofstream(scriptPath) << script;
  const int rc = std::system((kPython + " " + scriptPath + " " + Path).c_str());
  std::remove(scriptPath.c_str());
  return rc == 0;
}

int GridWorkbookImport(int argc, char** argv, const std::string& Path) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  RegisterGridDataWithGrid();
  auto form = std::make_unique<TForm>(nullptr);
  auto* grid = new TQvStringGrid(form.get());
  grid->SetParent(form.get());
  GridDataFeatures(*grid)->ImportWorkbook(Path);
  std::fprintf(stderr, "grid: %d rows, %d columns\n", grid->RowCount(), grid->ColCount());
  std::fflush(stderr);
  _exit(grid->RowCount() >= kBookRows ? 0 : 1);
}

int Exec(const std::vector<std::string>& Args) {
  std::vector<char*> argv;
  for (const std::string& a : Args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  return 127;
}

void Report(const char* Name, const std::vector<Run>& Runs, double GridMs, double GridMb) {
  std::vector<double> ms, mb;
  for (const Run& r : Runs) {
    ms.push_back(r.ms);
    mb.push_back(r.peakMb);
  }
  std::printf("%-28s median %8.0f ms  peak %7.0f MB", Name, Median(ms), Median(mb));
  if (GridMs > 0) std::printf("   grid faster x%.2f, grid memory %.2f of it", Median(ms) / GridMs, GridMb / Median(mb));
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = "/tmp/qv_grid_import_bench.csv";
  MakeCsv(path);
  const std::string python =
      "import csv,sys\n"
      "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
      "    rows = list(csv.reader(f, delimiter=';'))\n"
      "print(len(rows), file=sys.stderr)\n";
  const bool haveMiller = std::system("command -v mlr >/dev/null 2>&1") == 0;
  std::vector<Run> grid, py, mlr;
  std::vector<double> extras;
  for (int i = 0; i < kRepeats; ++i) {
    grid.push_back(InChild([&] { return GridImport(argc, argv, path); }));
    double extra = 0;
    std::ifstream(kExtraPath) >> extra;
    extras.push_back(extra);
    py.push_back(InChild([&] { return Exec({kPython, "-c", python, path}); }));
    if (haveMiller)
      mlr.push_back(InChild([&] {
        // Output goes nowhere: the reading and the records are what is measured.
        std::freopen("/dev/null", "w", stdout);
        return Exec({"mlr", "--icsv", "--ifs", ";", "--implicit-csv-header", "--allow-ragged-csv-input", "--ojson", "cat", path});
      }));
  }
  std::vector<double> gms, gmb;
  for (const Run& r : grid) {
    gms.push_back(r.ms);
    gmb.push_back(r.peakMb);
  }
  std::printf("CSV import of %lld rows, %.0f MB of UTF-8, %d runs each (medians)\n", kCsvRows, FileMb(path), kRepeats);
  Report("grid ImportCSVFile", grid, 0, 0);
  std::printf("grid memory above its cells   median %8.0f MB  = %.2f x the file\n", Median(extras),
              Median(extras) / FileMb(path));
  Report("python3 csv.reader -> list", py, Median(gms), Median(gmb));
  if (haveMiller) Report("mlr (miller) csv -> json", mlr, Median(gms), Median(gmb));
  else std::printf("mlr (miller) not installed: skipped\n");
  std::remove(path.c_str());
  std::remove(kExtraPath.c_str());

  const std::string book = "/tmp/qv_grid_import_bench.xlsx";
  if (!MakeWorkbook(book)) {
    std::printf("openpyxl could not write the workbook: skipped\n");
    return 0;
  }
  const std::string reader =
      "import sys, openpyxl\n"
      "wb = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
      "n = 0\n"
      "for row in wb.active.iter_rows(values_only=True):\n"
      "    n += sum(1 for v in row if v is not None)\n"
      "print(n, file=sys.stderr)\n";
  std::vector<Run> gridBook, pyBook;
  for (int i = 0; i < kRepeats; ++i) {
    gridBook.push_back(InChild([&] { return GridWorkbookImport(argc, argv, book); }));
    pyBook.push_back(InChild([&] { return Exec({kPython, "-c", reader, book}); }));
  }
  std::vector<double> bms, bmb;
  for (const Run& r : gridBook) {
    bms.push_back(r.ms);
    bmb.push_back(r.peakMb);
  }
  std::printf("Workbook import of %d cells (.xlsx), %d runs each (medians)\n", kBookRows * kBookCols, kRepeats);
  Report("grid ImportWorkbook", gridBook, 0, 0);
  Report("openpyxl read-only", pyBook, Median(bms), Median(bmb));
  std::remove(book.c_str());
  return 0;
}
