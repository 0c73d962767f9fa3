// Ranking accuracy of the application's real path: the controller over a temporary home whose
// Documents place holds a labelled collection's folder tree with its seed documents; each online
// document is written into Downloads as a browser writes it (a partial file renamed into place),
// caught by the downloads watcher, read and ranked by the controller, and filed with `fileCurrent`
// into its true folder, one document at a time, so that what each filing teaches counts for the
// next. A fixed clock moves three hours per document, as in bench/ranking_accuracy, which uses
// the same collections, split and order.
//
// Prints one line per collection: top-1 and top-4 of the published suggestions, and top-1 of the
// Inbox's result list (the suggestions arranged with the recent folders).
//
// Usage: controller_accuracy [--collections FOLDER] [--only NAME] [--seed-share 0.25]
//                            [--limit N] [--learning on|off]
// With learning off, each filing's lesson is taken back from the folder's profile as soon as it
// is stored (the filing counts and times stay, as with the engine benchmark's "no learning").

#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>

#include "controller/ControllerHome.h"
#include "fakes/FixedClock.h"
#include "ranking_accuracy/Collection.h"
#include "ranking_accuracy/DocumentFiles.h"
#include "support/Path.h"

namespace {

using namespace qv;
using namespace std::chrono_literals;

struct Arguments {
    Accuracy::CollectionChoice choice;
    std::size_t limit = 0;  // 0: every online document
    bool learning = true;
};

Arguments parse(int argc, char** argv) {
    Arguments arguments;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (arguments.choice.take(option, value)) continue;
        if (option == "--limit")
            arguments.limit = std::stoul(value);
        else if (option == "--learning")
            arguments.learning = value != "off";
        else
            throw std::invalid_argument("unknown option " + option);
    }
    return arguments;
}

// Where the true folder ranks among `folders` (their size when it is not there).
std::size_t rankOf(const std::vector<Suggestion>& rows, const std::string& id) {
    std::size_t rank = 0;
    while (rank < rows.size() && rows[rank].folder.id != id) ++rank;
    return rank;
}

struct Tally {
    std::size_t documents = 0, top1 = 0, top4 = 0, listTop1 = 0;
};

Tally run(const Accuracy::Collection& collection, const Arguments& arguments) {
    bench::ControllerHome home;
    const std::string documents = home.folders().documents;
    for (const std::string& folder : collection.folders)
        std::filesystem::create_directories(documents + "/" + folder);
    for (const Accuracy::Document& document : collection.seed) {
        if (!Accuracy::writeDocument(documents + "/" + document.folder + "/" + document.name,
                                     document, collection.format))
            throw std::runtime_error("cannot write " + document.name);
    }
    auto clock =
        std::make_shared<FixedClock>(std::chrono::sys_days{std::chrono::year{2026} / 1 / 5} + 9h);
    auto app = home.make(clock);
    app->preferences().set(Settings::onboardingDone, true);
    app->preferences().set(Settings::localFolderPaths, {documents});
    app->preferences().set(Settings::revealAfterFiling, false);
    app->controller().bootstrap();
    bench::waitFor([&] { return app->controller().isSettled(); });

    Tally tally;
    for (const Accuracy::Document& document : collection.online) {
        if (arguments.limit != 0 && tally.documents == arguments.limit) break;
        const std::string path = Path::appending(home.folders().downloads, document.name);
        bool published = false;
        const auto connection = QObject::connect(
            &app->suggestions(), &Suggestions::suggestionsChanged, &app->controller(), [&] {
                published = published || (app->captureQueue().currentFile() == path &&
                                          !app->suggestions().ranking().empty());
            });
        if (!Accuracy::writeDocument(path + ".part", document, collection.format))
            throw std::runtime_error("cannot write " + path);
        std::filesystem::rename(path + ".part", path);
        bench::waitFor([&] { return published; });
        QObject::disconnect(connection);
        bench::waitFor([&] { return app->controller().isSettled(); });

        const std::string truth = documents + "/" + document.folder;
        const std::size_t rank = rankOf(app->suggestions().ranking(), truth);
        ++tally.documents;
        tally.top1 += rank < 1;
        tally.top4 += rank < 4;
        tally.listTop1 += rankOf(app->suggestions().displayResults(), truth) < 1;

        IndexedFolder before;
        for (const IndexedFolder& folder : app->index().folders()) {
            if (folder.id == truth) before = folder;
        }
        app->filing().fileCurrentTo(QString::fromStdString(truth));
        bench::waitFor([&] { return app->controller().isSettled(); });
        if (!arguments.learning) {
            std::vector<IndexedFolder> folders = app->index().folders().copies();
            for (IndexedFolder& folder : folders) {
                if (folder.id != truth) continue;
                folder.profile = before.profile;
                folder.embedding = before.embedding;
                app->engine().store->upsertFolder(folder);
            }
            app->index().setFolders(std::move(folders));
        }
        clock->advance(3h);
    }
    return tally;
}

std::string percent(std::size_t part, std::size_t whole) {
    char text[16];
    std::snprintf(text, sizeof text, "%5.1f%%",
                  whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Arguments arguments = parse(argc, argv);
        const auto roots =
            Accuracy::collectionsIn(arguments.choice.collections, arguments.choice.only);
        if (roots.empty()) {
            std::cerr << "No collections in " << arguments.choice.collections
                      << "; build them with: python3 bench/ranking_collections.py\n";
            return 2;
        }
        int qtArgc = 1;
        char name[] = "controller_accuracy";
        char* qtArgv[] = {name, nullptr};
        QGuiApplication application(qtArgc, qtArgv);
        for (const auto& root : roots) {
            const Accuracy::Collection collection =
                Accuracy::loadCollection(root, arguments.choice.seedShare);
            const auto started = std::chrono::steady_clock::now();
            const Tally tally = run(collection, arguments);
            const auto seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            std::printf(
                "%-10s learning %-3s  %4zu documents  top-1 %s  top-4 %s  list top-1 %s  (%.0f "
                "s)\n",
                collection.name.c_str(), arguments.learning ? "on" : "off", tally.documents,
                percent(tally.top1, tally.documents).c_str(),
                percent(tally.top4, tally.documents).c_str(),
                percent(tally.listTop1, tally.documents).c_str(), seconds);
            std::fflush(stdout);
        }
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "controller_accuracy: " << error.what() << "\n";
        return 1;
    }
}
