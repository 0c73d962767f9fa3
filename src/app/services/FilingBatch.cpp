// Batch filing: every waiting file into one folder in one run on the work queue, and what the
// run changes when it is over.

#include <algorithm>
#include <unordered_set>

#include "capture/FilingSteps.h"
#include "capture/ZipUnpacker.h"
#include "services/Filing.h"
#include "support/Text.h"

namespace qv {

void Filing::fileAllRemaining(const IndexedFolder& folder) {
    if (isFiling_ || isBatchFiling_) return;
    std::vector<std::string> there;
    std::copy_if(queue().begin(), queue().end(), std::back_inserter(there),
                 [&](const std::string& file) { return holds(folder, file); });
    if (!there.empty()) {
        queue_.remove(there);
        if (queue().empty()) {
            startCurrentFile(true);
            return;
        }
    }
    const std::optional<IndexedFolder> adopted = adoptDestination(folder);
    if (!adopted) return;
    if (queue().empty()) return;

    BatchFiling::Run run;
    run.files = queue();
    run.destination = *adopted;
    run.shrink = preferences_.reduceSizeByDefault();
    run.targetBytes = FilingSteps::shrinkTarget(preferences_.reduceTargetMB());
    if (settings().get(Settings::renameEnabled)) run.nameTemplate = renameText_.toStdString();
    run.date = FilingSteps::dateStamp(services_.clock->now());
    run.maxTextChars = Suggestions::maxTextChars;
    for (const std::string& file : run.files) {
        if (ZipUnpacker::isZip(file)) run.zipProgress.emplace(file, unpackMemory_.progressOf(file));
    }
    isBatchFiling_ = true;
    noteFilingUnderWay();
    batchTotal_ = static_cast<int>(run.files.size());
    emit filingChanged();
    work_.run([run = std::move(run), mover = services_.mover, store = services_.store,
               clock = services_.clock] { return BatchFiling::run(run, *mover, *store, *clock); },
              [this, destination = *adopted](BatchFiling::Outcome outcome) {
                  finishBatch(destination, std::move(outcome));
              });
}

void Filing::finishBatch(const IndexedFolder& destination, BatchFiling::Outcome outcome) {
    for (const auto& [zip, unpacked] : outcome.zips) unpackMemory_.note(zip, !unpacked.error);
    for (const std::string& done : outcome.toTrash) environment_.trash.moveToTrash(done);
    for (const BatchFiling::StandInFiled& filed : outcome.standIns)
        finishStandIn(filed.original, filed.copy);

    queue_.remove(outcome.handled);

    if (outcome.filed > 0) {
        noteFiledInto(destination, static_cast<std::int64_t>(outcome.filed),
                      services_.clock->now());
        learnFromFiling(destination.id, std::nullopt, Text::joined(outcome.filedNames, " "),
                        std::move(outcome.learnedTerms));
    }
    reloadRecentEvents();
    // A batch that filed nothing has nothing to confirm; what stayed is told as a problem below.
    if (outcome.filed > 0) {
        const std::optional<int> saving =
            FilingSteps::savingPercent(outcome.bytesBefore, outcome.bytesAfter);
        const QString summary = QString::fromStdString(
            FilingSteps::batchSummary(outcome.filed, destination.displayPath, saving));
        if (!outcome.lastMoved || !revealFiled({*outcome.lastMoved}))
            showFiledSummary(summary, saving);
    }
    startCurrentFile(false);
    // Only now, so that the Inbox goes from the busy view straight to what comes next.
    isBatchFiling_ = false;
    noteFilingUnderWay();
    emit filingChanged();
    // After the current-file change, which clears the problem line.
    if (const auto problem = BatchFiling::problem(outcome))
        reportProblem(QString::fromStdString(*problem));
}

}  // namespace qv
