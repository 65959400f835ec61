// How long the settings take at start-up (read every key) and at exit (write every key).
#include "common/IniDocument.h"
#include "core/AppSettings.h"
#include "core/SettingsStore.h"

#include <benchmark/benchmark.h>

namespace {

// A settings store on a document in memory, so only parsing and conversion are measured.
class DocumentStore : public vernoa::SettingsStore
{
public:
    // All reads and writes go to this in-memory document, and bytes() renders it as file text.
    vernoa::IniDocument doc;
    // An absent section or key gives an empty optional, so the default d is returned. Names and
    // values pass through std::string as UTF-8.
    QString readSetting(const QString& s, const QString& k, const QString& d) override
    {
        const auto v = doc.value(s.toStdString(), k.toStdString());
        return v ? QString::fromStdString(*v) : d;
    }
    // Only InvalidValue counts as a failed write; any other result is reported as written.
    bool writeSetting(const QString& s, const QString& k, const QString& t) override
    {
        return doc.setValue(s.toStdString(), k.toStdString(), t.toStdString()) !=
               vernoa::IniDocument::WriteResult::InvalidValue;
    }
};

// The file that AppSettings::write produces from default settings with a non-ASCII folder, so the
// read benchmark parses real values.
std::string fullFile()
{
    DocumentStore store;
    vernoa::AppSettings settings;
    settings.wallDir = QStringLiteral("/home/user/Pictures/壁紙");
    settings.write(store);
    return store.doc.bytes();
}

void BM_ReadAllSettings(benchmark::State& state)
{
    // The text is built once, outside the loop, so only parsing and reading are timed.
    const std::string bytes = fullFile();
    vernoa::AppSettings::Defaults defaults;
    for (auto _ : state) {
        DocumentStore store;
        store.doc = vernoa::IniDocument::parse(bytes);
        benchmark::DoNotOptimize(vernoa::AppSettings::read(store, defaults));
    }
}
BENCHMARK(BM_ReadAllSettings);

void BM_WriteAllSettings(benchmark::State& state)
{
    const std::string bytes = fullFile();
    vernoa::AppSettings settings;
    settings.nowWallPaper = 7;
    for (auto _ : state) {
        // A fresh store is parsed in each iteration, so every write starts from the same file and
        // not from a document the last iteration already changed.
        DocumentStore store;
        store.doc = vernoa::IniDocument::parse(bytes);
        settings.write(store);
        benchmark::DoNotOptimize(store.doc.bytes());
    }
}
BENCHMARK(BM_WriteAllSettings);

} // namespace

BENCHMARK_MAIN();
