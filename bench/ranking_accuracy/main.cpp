// Ranking accuracy: how often the application's ranking puts a document's true folder first,
// and among the first four, on labelled collections of real public texts filed online one
// document at a time, beside a TF-IDF folder-centroid baseline on the same split and order, and
// with the engine's word vectors off and its learning off. For the engine's rows also how often
// the first folder was sure, and right when it was ("right"): the ranking's own first, and the
// Inbox's first row as the application shows it (the suggestions arranged with the recent
// folders), which is the row one Return files into. Then the Inbox's sureness with several files
// waiting (their merged features ranked together), and where the engine goes wrong. A last line
// checks the sureness goals.
//
// The collections are built once by bench/ranking_collections.py. Usage:
//   ranking_accuracy [--collections FOLDER] [--only NAME] [--seed-share 0.25] [--jobs 3]
//                    [--variants on] [--signals FILE]
// With --variants, rows marked "variant:" follow: the engine's run scored with a fixed rule
// changed (other weights, or sureness with other thresholds), to see which rule stands in the
// way of a goal. The application uses none of them. With --signals, the signals the sureness
// rules read are written to FILE, one line per case (EngineResult::signals), for
// bench/ranking_thresholds.py.
// The word vectors are the application's (QUORVANTEL_WORD_VECTORS, else the setup step's
// cache). Deterministic: the same collections give the same table.

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/WordVectorFixture.h"
#include "ranking_accuracy/CentroidBaseline.h"
#include "ranking_accuracy/Collection.h"
#include "ranking_accuracy/EngineRun.h"

namespace {

using namespace qv;
using namespace qv::Accuracy;

struct Arguments {
    CollectionChoice choice;
    unsigned jobs = 3;
    bool variants = false;
    std::string signals;  // where to write the sureness signals; empty: nowhere
};

Arguments parse(int argc, char** argv) {
    Arguments arguments;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (arguments.choice.take(option, value)) continue;
        if (option == "--jobs")
            arguments.jobs = static_cast<unsigned>(std::stoul(value));
        else if (option == "--variants")
            arguments.variants = value == "on";
        else if (option == "--signals")
            arguments.signals = value;
        else
            throw std::invalid_argument("unknown option " + option);
    }
    return arguments;
}

struct Row {
    std::string ranker;
    std::vector<Ranked> rankings;
    bool judgesSureness = true;
};

struct CollectionReport {
    Collection collection;
    std::vector<Row> rows;
    EngineResult engine;  // the full engine's run, for the diagnostics
};

// The fixed rules changed, one at a time.
std::vector<ScoringVariant> scoringVariants() {
    std::vector<ScoringVariant> variants;
    const auto twoPlaces = [](double value) { return std::to_string(value).substr(0, 4); };
    for (const double fit : {0.25, 0.35}) {
        variants.push_back({"sure from fit " + twoPlaces(fit), {}, {.leastFit = fit}});
    }
    for (const double lead : {0.03, 0.07}) {
        variants.push_back({"sure from lead " + twoPlaces(lead), {}, {.leastLead = lead}});
    }
    RankingWeights noNames;
    noNames.entity = 0.0;
    variants.push_back({"no entity/name", noNames, {}});
    RankingWeights noHistory;
    noHistory.recency = 0.0;
    noHistory.frequency = 0.0;
    variants.push_back({"no recency/freq.", noHistory, {}});
    RankingWeights contentOnly = noHistory;
    contentOnly.entity = 0.0;
    variants.push_back({"meaning+words", contentOnly, {}});
    return variants;
}

std::vector<Ranked> runBaseline(const Collection& collection, std::size_t readChars) {
    CentroidBaseline baseline(readChars);
    for (const Document& document : collection.seed) baseline.learn(document);
    std::vector<Ranked> rankings;
    for (const Document& document : collection.online) {
        Ranked ranked;
        ranked.folders = baseline.rank(document, 4);
        rankings.push_back(std::move(ranked));
        baseline.learn(document);
    }
    return rankings;
}

std::string percent(std::size_t part, std::size_t whole) {
    if (whole == 0) return "     -";
    char text[16];
    std::snprintf(text, sizeof text, "%5.1f%%",
                  100.0 * static_cast<double>(part) / static_cast<double>(whole));
    return text;
}

// One row's figures: where the true folder ranked, and how often each kind of first folder (the
// ranking's own, the Inbox's first row) was sure, and then right.
struct Tally {
    std::size_t documents = 0, top1 = 0, top3 = 0, top4 = 0;
    std::size_t sure = 0, sureRight = 0;                            // the ranking's first
    std::size_t shownRight = 0, shownSure = 0, shownSureRight = 0;  // the Inbox's first row
};

Tally tally(const Row& row, const Collection& collection) {
    Tally t;
    t.documents = row.rankings.size();
    for (std::size_t i = 0; i < row.rankings.size(); ++i) {
        const Ranked& ranked = row.rankings[i];
        const std::string& truth = collection.online[i].folder;
        const auto& folders = ranked.folders;
        const auto rank = static_cast<std::size_t>(
            std::find(folders.begin(), folders.end(), truth) - folders.begin());
        t.top1 += rank < 1;
        t.top3 += rank < 3;
        t.top4 += rank < 4;
        t.sure += ranked.sure;
        t.sureRight += ranked.sure && rank < 1;
        const bool shownRight = ranked.shownFirst == truth;
        t.shownRight += shownRight;
        t.shownSure += ranked.shownSure;
        t.shownSureRight += ranked.shownSure && shownRight;
    }
    return t;
}

void printRow(const Row& row, const Collection& collection) {
    const Tally t = tally(row, collection);
    const std::size_t n = t.documents;
    const bool inInbox = !row.rankings.empty() && row.rankings.front().shownFirst.has_value();
    const auto judged = [](bool shows, const std::string& text) {
        return shows ? text : std::string("     -");
    };
    std::printf("  %-28s %s  %s  %s  %s  %s   %s  %s  %s\n", row.ranker.c_str(),
                percent(t.top1, n).c_str(), percent(t.top3, n).c_str(), percent(t.top4, n).c_str(),
                judged(row.judgesSureness, percent(t.sure, n)).c_str(),
                judged(row.judgesSureness, percent(t.sureRight, t.sure)).c_str(),
                judged(inInbox, percent(t.shownRight, n)).c_str(),
                judged(inInbox, percent(t.shownSure, n)).c_str(),
                judged(inInbox, percent(t.shownSureRight, t.shownSure)).c_str());
}

// The sureness goals, on the engine's row: the Inbox's first row right at least 90 % of the time
// when sure on every collection where it is sure on 2 % or more of the documents, and sure on at
// least 10 % of all documents.
void printGoals(const std::vector<CollectionReport>& reports) {
    std::size_t documents = 0, sure = 0;
    bool rightWhenSure = true;
    for (const CollectionReport& report : reports) {
        const Tally t = tally(report.rows.front(), report.collection);
        documents += t.documents;
        sure += t.shownSure;
        if (t.shownSure * 50 >= t.documents && t.shownSureRight * 10 < t.shownSure * 9)
            rightWhenSure = false;
    }
    std::printf(
        "The Inbox's first row (engine): sure on %s of all %zu documents (goal 10 %%); right when "
        "sure at least 90 %% wherever sure on 2 %% or more: %s\n",
        percent(sure, documents).c_str(), documents, rightWhenSure ? "yes" : "no");
}

void printBatches(const Batches& batches) {
    std::printf(
        "  several files waiting, or one alone five minutes after a filing (like what was filed "
        "or not; the engine's Inbox, its first row):\n");
    for (const auto& [label, list] :
         {std::pair{"four unrelated", &batches.unrelated},
          std::pair{"a similar run", &batches.similar}, std::pair{"alone, like", &batches.likeNext},
          std::pair{"alone, unlike", &batches.unlikeNext}}) {
        std::size_t sure = 0, sureRight = 0;
        for (const Batch& batch : *list) {
            sure += batch.sure;
            sureRight += batch.sure && batch.right;
        }
        std::printf("    %-16s %4zu times: sure %s, all of them right when sure %s\n", label,
                    list->size(), percent(sure, list->size()).c_str(),
                    percent(sureRight, sure).c_str());
    }
}

void printDiagnostics(const Diagnostics& d, std::size_t rankings) {
    std::printf("  where the engine goes wrong:\n");
    std::printf("    text not read (file name only): %zu of %zu documents\n", d.unread, rankings);
    std::printf(
        "    first folder wrong in %zu of %zu; the meaning score put it there in %zu "
        "(%s)\n",
        d.wrongFirst, rankings, d.meaningDecided, percent(d.meaningDecided, d.wrongFirst).c_str());
    std::printf("    mean weighted lead of the wrong first over the true folder:");
    for (std::size_t i = 0; i < d.lead.size(); ++i) {
        const double mean = d.wrongFirst ? d.lead[i] / static_cast<double>(d.wrongFirst) : 0.0;
        std::printf(" %s %+.3f%s", Diagnostics::signalNames[i], mean,
                    i + 1 < d.lead.size() ? "," : "\n");
    }
    std::printf("    top-1 by one signal alone:");
    for (std::size_t i = 0; i < d.aloneRight.size(); ++i) {
        std::printf(" %s %s%s", Diagnostics::signalNames[i],
                    percent(d.aloneRight[i], rankings).c_str(),
                    i + 1 < d.aloneRight.size() ? "," : "\n");
    }
    std::vector<std::pair<double, std::string>> magnets;
    for (const auto& [folder, first] : d.rankedFirst) {
        const auto found = d.wasTrue.find(folder);
        const std::size_t truth = found == d.wasTrue.end() ? 0 : found->second;
        if (first >= 2 * truth && first >= 5)
            magnets.emplace_back(static_cast<double>(first) / std::max<double>(truth, 1), folder);
    }
    std::sort(magnets.rbegin(), magnets.rend());
    std::printf("    magnets (ranked first at least twice as often as right):");
    if (magnets.empty()) std::printf(" none");
    for (std::size_t i = 0; i < magnets.size() && i < 4; ++i) {
        const std::string& folder = magnets[i].second;
        const auto truth = d.wasTrue.count(folder) ? d.wasTrue.at(folder) : 0;
        std::printf("%s \"%s\" first %zu, true %zu", i ? ";" : "",
                    folder.empty() ? "(the place)" : folder.c_str(), d.rankedFirst.at(folder),
                    truth);
    }
    std::printf(
        "\n    learning: %zu filings taught their folder; the folder's vector stayed "
        "bit-for-bit the same in %zu (%s)\n",
        d.lessons, d.unchangedVectors, percent(d.unchangedVectors, d.lessons).c_str());
    if (d.trueCosines && d.otherCosines) {
        std::printf(
            "    similarity scale: mean cosine %.3f with the true folder, %.3f with the "
            "others; %s of the others at 0.5 or more\n",
            d.trueCosine / static_cast<double>(d.trueCosines),
            d.otherCosine / static_cast<double>(d.otherCosines),
            percent(d.otherCosinesAboveHalf, d.otherCosines).c_str());
    }
}

// Runs the tasks on `jobs` threads; the first failure is rethrown after all have ended.
void runAll(const std::vector<std::function<void()>>& tasks, unsigned jobs) {
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < std::max(jobs, 1u); ++t) {
        threads.emplace_back([&] {
            for (std::size_t i = next++; i < tasks.size(); i = next++) {
                try {
                    tasks[i]();
                } catch (...) {
                    const std::lock_guard lock(failureLock);
                    if (!failure) failure = std::current_exception();
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Arguments arguments = parse(argc, argv);
        const auto roots = collectionsIn(arguments.choice.collections, arguments.choice.only);
        if (roots.empty()) {
            std::cerr << "No collections in " << arguments.choice.collections
                      << "; build them with: python3 bench/ranking_collections.py\n";
            return 2;
        }
        const auto vectorsFile = TestSupport::realWordVectors();
        if (!vectorsFile) {
            std::cerr << "No word vectors; run scripts/setup first\n";
            return 2;
        }
        const auto withVectors = std::make_shared<const Embedder>(WordVectors::open(*vectorsFile));
        const auto withoutVectors = std::make_shared<const Embedder>();

        std::string pattern =
            (std::filesystem::temp_directory_path() / "qv-accuracy-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
        const std::filesystem::path work = pattern;

        const auto started = std::chrono::steady_clock::now();
        std::vector<CollectionReport> reports;
        for (const auto& root : roots) {
            CollectionReport report;
            report.collection = loadCollection(root, arguments.choice.seedShare);
            report.rows = {{"engine", {}, true},
                           {"no word vectors", {}, true},
                           {"no learning", {}, true},
                           {"tf-idf centroid", {}, false},
                           {"tf-idf, 2000 chars", {}, false}};
            reports.push_back(std::move(report));
        }
        const std::vector<ScoringVariant> variants =
            arguments.variants ? scoringVariants() : std::vector<ScoringVariant>{};
        for (CollectionReport& report : reports) {
            for (const ScoringVariant& variant : variants)
                report.rows.push_back({"variant: " + variant.label, {}, true});
        }
        std::vector<std::function<void()>> tasks;
        for (CollectionReport& report : reports) {
            const Collection& c = report.collection;
            tasks.push_back([&report, &c, &withVectors, &work, &variants, &arguments] {
                report.engine =
                    runEngine(c, {"engine", true, variants, true, !arguments.signals.empty()},
                              withVectors, work);
                report.rows[0].rankings = report.engine.rankings;
                for (std::size_t v = 0; v < variants.size(); ++v)
                    report.rows[5 + v].rankings = report.engine.variantRankings[v];
            });
            tasks.push_back([&report, &c, &withoutVectors, &work] {
                report.rows[1].rankings =
                    runEngine(c, {"novectors", true, {}}, withoutVectors, work).rankings;
            });
            tasks.push_back([&report, &c, &withVectors, &work] {
                report.rows[2].rankings =
                    runEngine(c, {"nolearning", false, {}}, withVectors, work).rankings;
            });
            tasks.push_back([&report, &c] {
                report.rows[3].rankings = runBaseline(c, 0);
                report.rows[4].rankings = runBaseline(c, 2000);
            });
        }
        runAll(tasks, arguments.jobs);
        std::filesystem::remove_all(work);
        if (!arguments.signals.empty()) {
            std::ofstream signals(arguments.signals);
            for (const auto& report : reports) {
                std::istringstream lines(report.engine.signals);
                for (std::string line; std::getline(lines, line);)
                    signals << report.collection.name << '\t' << line << '\n';
            }
            if (!signals) throw std::runtime_error("cannot write " + arguments.signals);
        }

        std::printf(
            "Ranking accuracy, online: %.0f %% of each folder's documents in place when "
            "indexed, the rest filed one at a time (3 h apart)\n\n",
            100 * arguments.choice.seedShare);
        for (const auto& report : reports) {
            const Collection& c = report.collection;
            std::printf(
                "%s (%s): %zu folders with documents, %zu indexed folders, %zu seed, "
                "%zu filed online\n",
                c.name.c_str(), c.format.c_str(), c.folders.size(), report.engine.candidates,
                c.seed.size(), c.online.size());
            std::printf("  %-28s %-22s   %-14s   %-22s\n", "", "ranking",
                        "its first:", "the Inbox's first row:");
            std::printf("  %-28s %6s  %6s  %6s   %6s  %6s   %6s  %6s  %6s\n", "ranker", "top-1",
                        "top-3", "top-4", "sure", "right", "right", "sure", "right");
            for (const Row& row : report.rows) printRow(row, c);
            printBatches(report.engine.batches);
            printDiagnostics(report.engine.diagnostics, report.engine.rankings.size());
            std::printf("\n");
        }
        printGoals(reports);
        const auto seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("%.0f s\n", seconds);
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "ranking_accuracy: " << error.what() << "\n";
        return 1;
    }
}
