// bench-window [--bank FILE] [--queries FILE] [--dir FOLDER] [SIZE...]
// Types texts into the real main window's search box, one character at a time from an empty box, and
// times each keystroke as the user sees it: from the key event to the window painted (a synchronous
// repaint), the search and both views' redrawing included. The window runs offscreen in a folder of its
// own whose data.mdb is the bank: --bank, or generated banks of SIZE questions (made once in --dir and
// reused; default 10000 100000 1000000). --queries is a UTF-8 file of texts, one a line; by default the
// texts are fragments of the bank's questions and common words (typed_texts.h). The first open counts
// from the window's creation to its first paint. The last line sums up the last bank.
#include <malloc.h>
#include <stdlib.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "generated_bank.h"
#include "main/main.h"
#include "timing.h"
#include "typed_texts.h"
#include "vcl/data/ado_query.h"
#include "vcl/widgets/application.h"
#include "vcl/widgets/edit.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    std::vector<double> keystrokes;
    double firstOpen = 0, rss = 0;
};

// A folder of its own whose data.mdb is the bank, made the current directory while it lives.
class BankFolder {
public:
    explicit BankFolder(const std::filesystem::path& bank) : previous_(std::filesystem::current_path()) {
        std::string name = (std::filesystem::temp_directory_path() / "bench-window-XXXXXX").string();
        if (!mkdtemp(name.data())) throw std::runtime_error("cannot make a folder in " + name);
        folder_ = name;
        std::filesystem::create_symlink(std::filesystem::absolute(bank), folder_ / "data.mdb");
        std::filesystem::current_path(folder_);
    }
    ~BankFolder() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

private:
    std::filesystem::path previous_, folder_;
};

void paintNow() { Form1->Handle()->repaint(); }

// One keystroke that types the character, as the keyboard delivers it, and the window painted after it.
void typeCharacter(QLineEdit* box, const QString& character) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, character);
    QApplication::sendEvent(box, &release);
    paintNow();
}

Figures runBank(const std::filesystem::path& bank, std::uint64_t textBytes, const std::vector<std::string>& givenTexts) {
    const std::vector<std::string> texts = givenTexts.empty() ? bench::defaultTexts(bench::sampleQuestions(bank, 40)) : givenTexts;
    BankFolder folder(bank);
    malloc_trim(0);
    Figures figures;

    auto start = Clock::now();
    auto application = std::make_unique<vcl::TApplication>();
    vcl::Application->Initialize();
    vcl::Application->CreateForm(Form1);
    Form1->Show();
    paintNow();
    figures.firstOpen = bench::millisecondsSince(start);
    const int questions = Form1->qry1->Active() ? Form1->qry1->RecordCount() : -1;
    std::printf("\n%s: %d questions, %.1f MB of text; first open %.0f ms\n", bank.filename().c_str(), questions,
                textBytes / 1048576.0, figures.firstOpen);
    if (questions < 0) throw std::runtime_error("the window could not open " + bank.string());

    QLineEdit* box = Form1->edt1->lineEdit();
    for (const auto& text : texts) {
        box->clear();  // an empty box again, the whole bank listed; not timed
        paintNow();
        std::printf("  %-16s", text.c_str());
        std::vector<double> times;
        int matches = 0;
        for (const auto& typed : bench::keystrokes(text)) {
            const QString all = QString::fromStdString(typed);
            const QString character = all.mid(box->text().size());
            start = Clock::now();
            typeCharacter(box, character);
            times.push_back(bench::millisecondsSince(start));
            matches = Form1->qry1->Active() ? Form1->qry1->RecordCount() : -1;
            if (box->text() != all) throw std::runtime_error("the search box holds another text than " + typed);
        }
        for (const double ms : times) std::printf(" %7.2f", ms);
        std::printf("   -> %d matches\n", matches);
        figures.keystrokes.insert(figures.keystrokes.end(), times.begin(), times.end());
    }
    malloc_trim(0);
    figures.rss = bench::residentMegabytes();
    application.reset();
    Form1 = nullptr;
    return figures;
}

void printSummary(const Figures& f, const char* prefix) {
    std::printf("%skeystroke-median-ms=%.2f keystroke-p90-ms=%.2f keystroke-p99-ms=%.2f keystroke-max-ms=%.2f "
                "first-open-ms=%.0f rss-mb=%.0f\n",
                prefix, bench::quantile(f.keystrokes, 0.5), bench::quantile(f.keystrokes, 0.9),
                bench::quantile(f.keystrokes, 0.99), bench::quantile(f.keystrokes, 1.0), f.firstOpen, f.rss);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::filesystem::path folder = TESSARIN_BENCH_BANKS;
    std::optional<std::filesystem::path> givenBank, queries;
    std::vector<std::size_t> sizes;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--bank" && i + 1 < argc)
                givenBank = argv[++i];
            else if (arg == "--queries" && i + 1 < argc)
                queries = argv[++i];
            else if (arg == "--dir" && i + 1 < argc)
                folder = argv[++i];
            else
                sizes.push_back(static_cast<std::size_t>(std::stoull(arg)));
        }
        const std::vector<std::string> texts = queries ? bench::readTexts(*queries) : std::vector<std::string>{};
        std::vector<std::pair<std::filesystem::path, std::uint64_t>> banks;
        if (givenBank) {
            banks.emplace_back(*givenBank, 0);
        } else {
            if (sizes.empty()) sizes = {10000, 100000, 1000000};
            for (const std::size_t size : sizes) {
                const auto bank = bench::generatedBank(folder, size, bench::kBankSeed);
                banks.emplace_back(bank.file, bank.textBytes);
            }
        }
        Figures last;
        for (const auto& [bank, textBytes] : banks) {
            last = runBank(bank, textBytes, texts);
            printSummary(last, "  ");
        }
        printSummary(last, "");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-window: %s\n", e.what());
        return 1;
    }
    return 0;
}
