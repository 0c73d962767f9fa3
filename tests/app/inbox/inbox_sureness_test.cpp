// Which row the Inbox preselects, so that one Return files there, with the real word model over
// a home like a new user's: a few folders, each holding a few documents. A plain case is
// preselected and filed with one Return; so is each document of a run of like documents filed
// one after another; after a filing and after a put-back, unrelated downloads are not, alone or
// waiting together.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FilingHome.h"
#include "WordVectorFixture.h"
#include "core/features_fixtures.h"
#include "core/packing_fixtures.h"
#include "models/InboxScreenModel.h"
#include "storage/Store.h"

namespace qv::TestSupport {
namespace {

using namespace std::chrono_literals;

// Found before any test moves HOME and the cache folder into its temporary home.
const std::optional<std::filesystem::path> wordVectorsFile = realWordVectors();

// The folders, each with the names of the documents it holds.
const std::vector<std::pair<std::string, std::vector<std::string>>> homeFolders{
    {"Finance/Invoices",
     {"Invoice 2025-014 Harbour Plumbing.txt", "Invoice 2025-022 Northside Electrical.txt",
      "Invoice 2025-031 Acme Office Supplies.txt", "Tax invoice 2025-037 Bayside Printing.txt"}},
    {"Finance/Taxes/2024",
     {"Tax return 2024.txt", "Payment summary 2024.txt", "Notice of assessment 2024.txt"}},
    {"Home/Electricity",
     {"Electricity bill January.txt", "Electricity bill April.txt", "Energy usage summary.txt"}},
    {"Travel/Tickets",
     {"Boarding pass Sydney to Melbourne.txt", "Flight itinerary Qantas.txt",
      "Train ticket Brisbane.txt"}},
    {"Health", {"Pathology results.txt", "Dental treatment plan.txt", "Prescription.txt"}},
    {"Work/Reports", {"Quarterly sales report.txt", "Project status report.txt"}},
    {"Cooking", {"Lemon tart recipe.txt", "Slow cooked lamb recipe.txt"}},
};

std::string electricityBill() {
    return pdfWithPages({{"Harbour Energy", "Electricity bill for March 2025",
                          "Supply charge and usage 412 kWh", "Amount due 184.20"}});
}

std::string lemonTart() {
    return pdfWithPages({{"Lemon tart", "Ingredients: 3 lemons, butter, sugar, eggs",
                          "Bake for 25 minutes at 180 degrees"}});
}

std::string invoiceText() {
    return pdfWithPages({{"TAX INVOICE", "Harbour Plumbing Pty Ltd",
                          "Invoice number: 2025-044   Invoice date: 3 March 2025",
                          "Bill to: Sam Taylor, 12 Beach Road",
                          "Description: replace hot water system, labour and parts",
                          "Subtotal 1,480.00   GST 148.00   Total due 1,628.00",
                          "Payment terms: 14 days. Please pay by bank transfer."}});
}

class InboxSureness : public FilingHome {
protected:
    // The folders of the home with the documents each holds.
    virtual std::vector<std::pair<std::string, std::vector<std::string>>> folders() const {
        return homeFolders;
    }

    void SetUp() override {
        if (!wordVectorsFile) {
            // A continuous-integration run starts from a clean machine whose set-up must have
            // prepared the model; anywhere else the set-up may have run without network access.
            if (std::getenv("CI") != nullptr) FAIL() << "no converted word vectors";
            GTEST_SKIP() << "no converted word vectors (scripts/setup.d/word-vectors.sh)";
        }
        h.embedder = std::make_shared<Embedder>(WordVectors::open(*wordVectorsFile));
        std::vector<std::string> made;
        for (const auto& [relative, held] : folders()) {
            made.push_back(relative);
            for (const std::string& document : held)
                home.file("home/Documents/" + relative + "/" + document, document);
        }
        startWith(made);
        h.serve(screen);
    }

    FolderPaletteModel& palette() { return *screen.palette(); }

    // The folder Return would file into now, below Documents; "" for none.
    std::string target() {
        const std::optional<IndexedFolder> folder = palette().target();
        return folder ? folder->path.substr(documents.size() + 1) : "";
    }

    // A download handed to the queue, its suggestions arrived.
    std::string land(const std::string& name, const std::string& content) {
        const std::string path = arrive(name, content);
        EXPECT_TRUE(h.settle());
        return path;
    }

    // Files the current document into `relative` with a click, as one would without a
    // preselection.
    void fileInto(const std::string& relative) {
        h.filing().fileCurrent(folder(relative));
        ASSERT_TRUE(h.settle());
    }

    // The first row of the Inbox's list, below Documents; "" for none.
    std::string firstRow() {
        const std::vector<Suggestion> rows = h.suggestions().displayResults();
        return rows.empty() ? "" : rows.front().folder.path.substr(documents.size() + 1);
    }

    static std::string taxReturn(const std::string& title) {
        return pdfWithPages({{title, "Taxable income 84,210", "Tax withheld 19,870",
                              "Medicare levy 1,684", "Refund 1,240"}});
    }

    // A tax return filed into the tax folder, then put back.
    void putBackATaxReturn() {
        land("Tax return.pdf", taxReturn("Individual tax return 2024"));
        fileInto("Finance/Taxes/2024");
        h.filing().undo(h.filing().recentEvents().front());
        ASSERT_TRUE(h.settle());
        ASSERT_EQ(h.filing().recentEvents().front().action, FilingAction::undone);
    }

    InboxScreenModel screen;
};

TEST_F(InboxSureness, AnInvoiceBesideTheFolderOfInvoicesIsPreselectedAndFiledWithOneReturn) {
    // A filing of something else two months ago: a recent folder that no longer matches, so the
    // best match goes above it, and a second row.
    land("Lemon tart.pdf", lemonTart());
    fileInto("Cooking");
    h.clock->advance(60 * 24h);
    const Store::GuessRecord before = h.store().guessRecord();

    const std::string invoice = land("Invoice 2025-044.pdf", invoiceText());
    EXPECT_EQ(firstRow(), "Finance/Invoices");
    ASSERT_TRUE(palette().sure());
    ASSERT_GE(palette().rowCount(), 2);
    EXPECT_EQ(palette().activeIndex(), 0);
    EXPECT_EQ(target(), "Finance/Invoices");
    EXPECT_EQ(screen.primaryTitle(), "File it");

    EXPECT_TRUE(palette().step(-1));  // no wrap-around at the top
    EXPECT_EQ(palette().activeIndex(), 0);
    EXPECT_TRUE(palette().step(1));
    EXPECT_EQ(palette().activeIndex(), 1);
    for (int i = 0; i < 10; ++i) palette().step(1);
    EXPECT_EQ(palette().activeIndex(), palette().rowCount() - 1);  // nor at the bottom
    palette().escape();                                            // back to the preselection
    EXPECT_EQ(target(), "Finance/Invoices");

    screen.fileToTarget();  // Return
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(exists(inDocuments("Finance/Invoices/Invoice 2025-044.pdf")));
    EXPECT_FALSE(exists(invoice));
    // Recorded as a sure guess, and a right one.
    const Store::GuessRecord after = h.store().guessRecord();
    EXPECT_EQ(after.sure - before.sure, 1);
    EXPECT_EQ(after.right - before.right, 1);
}

// The walk that made Return file where it should not: the folder just filed into (or just put
// back from) stayed preselected for whatever landed next.
TEST_F(InboxSureness, AfterAFilingAnUnrelatedDownloadIsNotPreselectedForTheLastFolder) {
    land("Electricity bill March.pdf", electricityBill());
    fileInto("Home/Electricity");

    land("Boarding pass.pdf",
         pdfWithPages({{"Boarding pass", "Flight QF 431 Sydney to Melbourne",
                        "Gate 12  Seat 14A  Boarding 7:25", "Passenger Sam Taylor"}}));
    EXPECT_EQ(firstRow(), "Home/Electricity");  // the last-used folder still shows first
    EXPECT_FALSE(palette().sure());
    EXPECT_EQ(target(), "");
}

TEST_F(InboxSureness, AfterAPutBackFiveUnrelatedDownloadsAreNotPreselectedNorFiledByOneReturn) {
    putBackATaxReturn();
    const std::vector<std::string> waiting{
        download("Lemon tart.pdf", lemonTart()),
        download("IMG_2041.jpg", PackingFixtures::photoJpeg(640, 480, 80)),
        download("Re: weekend plans.eml",
                 "From: Alex <alex@example.com>\nSubject: Re: weekend plans\n\nSee you at the "
                 "beach on Saturday, bring the kids and the dog.\n"),
        download("Quarterly report.pdf",
                 pdfWithPages({{"Quarterly sales report", "Revenue grew 8 percent"}})),
        download("Water bill.pdf",
                 pdfWithPages({{"City Water", "Water usage bill", "Amount due 96.40"}})),
    };
    h.captureQueue().enqueue(waiting, false);
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(h.captureQueue().length(), 5);
    EXPECT_TRUE(screen.filesAll());
    EXPECT_FALSE(palette().sure());
    EXPECT_EQ(target(), "");
    EXPECT_EQ(screen.primaryTitle(), "Pick a folder");
    screen.fileToTarget();  // Return
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.captureQueue().length(), 5);
    for (const std::string& file : waiting) EXPECT_TRUE(exists(file)) << file;
}

// The filing that was put back taught its folder this very kind of document; that lesson is what
// the user took back, so it makes nothing sure there.
TEST_F(InboxSureness, AfterAPutBackTheNextDocumentIsNotPreselectedForTheFolderItLeft) {
    putBackATaxReturn();
    land("Tax return amended.pdf", taxReturn("Amended individual tax return 2024"));
    EXPECT_EQ(firstRow(), "Finance/Taxes/2024");
    EXPECT_FALSE(palette().sure());
    EXPECT_EQ(target(), "");

    // Filed there after all, the folder is sure again for the next one.
    fileInto("Finance/Taxes/2024");
    land("Tax return copy.pdf", taxReturn("Individual tax return 2024, copy"));
    EXPECT_EQ(firstRow(), "Finance/Taxes/2024");
    EXPECT_TRUE(palette().sure());
}

// A home with runs of like documents: bills of one supplier, invoices of one client, payslips.
class InboxRuns : public InboxSureness {
protected:
    std::vector<std::pair<std::string, std::vector<std::string>>> folders() const override {
        auto made = homeFolders;
        made.push_back({"Work/Invoices",
                        {"Northwind Invoice 031.pdf", "Northwind Invoice 032.pdf",
                         "Contoso Invoice 2025-07.pdf"}});
        made.push_back({"Work/Payslips",
                        {"Payslip 2025-01.pdf", "Payslip 2025-02.pdf", "Payslip 2025-03.pdf"}});
        made.push_back({"Work/Reports/Sales", {"Sales summary Q1.txt", "Sales pipeline.txt"}});
        return made;
    }

    static std::string electricityBill(const std::string& month, const std::string& amount) {
        return pdfWithPages({{"Harbour Energy", "Tax invoice: electricity, " + month + " 2025",
                              "Account 4471 2290   Supply address 12 Beach Road",
                              "Supply charge 31 days   Peak usage 388 kWh   Off-peak 124 kWh",
                              "Total amount due " + amount + " by the 21st"}});
    }

    static std::string northwindInvoice(const std::string& number, const std::string& total) {
        return pdfWithPages({{"Northwind Traders", "Invoice " + number,
                              "Bill to: Sam Taylor, Taylor Consulting",
                              "Consulting services, 12 hours at 150.00",
                              "Subtotal " + total + "   Payment within 30 days",
                              "Bank: Harbour Bank  BSB 062-000  Account 1234 5678"}});
    }

    static std::string payslip(const std::string& period) {
        return pdfWithPages({{"Taylor Consulting Pty Ltd", "Payslip for the period " + period,
                              "Employee: Sam Taylor   Employee ID 0042",
                              "Gross pay 7,250.00   PAYG tax withheld 1,842.00",
                              "Superannuation 797.50   Net pay 5,408.00",
                              "Leave balance: annual 14.2 days, personal 6.0 days"}});
    }

    // Lands `name`, and expects the Inbox to preselect `relative` and one Return to file it there.
    void expectPreselectedAndFiledWithOneReturn(const std::string& name, const std::string& content,
                                                const std::string& relative) {
        const std::string path = land(name, content);
        EXPECT_EQ(firstRow(), relative);
        EXPECT_TRUE(palette().sure()) << name;
        EXPECT_EQ(target(), relative);
        screen.fileToTarget();  // Return
        ASSERT_TRUE(h.settle());
        EXPECT_TRUE(exists(inDocuments(relative + "/" + name))) << name;
        EXPECT_FALSE(exists(path));
    }
};

TEST_F(InboxRuns, ASecondElectricityBillAfterTheFirstWasFiledBesideTheOthers) {
    land("Harbour Energy April.pdf", electricityBill("April", "171.35"));
    fileInto("Home/Electricity");  // four bills there now
    h.clock->advance(2min);
    expectPreselectedAndFiledWithOneReturn("Harbour Energy May.pdf",
                                           electricityBill("May", "163.80"), "Home/Electricity");
}

TEST_F(InboxRuns, AnInvoiceMinutesAfterItsTwinWasFiled) {
    land("Northwind Invoice 033.pdf", northwindInvoice("033", "1,800.00"));
    fileInto("Work/Invoices");
    h.clock->advance(3min);
    expectPreselectedAndFiledWithOneReturn("Northwind Invoice 034.pdf",
                                           northwindInvoice("034", "1,950.00"), "Work/Invoices");

    // Something unrelated after it is not preselected for the invoices.
    h.clock->advance(2min);
    land("Boarding pass.pdf",
         pdfWithPages({{"Boarding pass", "Flight QF 431 Sydney to Melbourne",
                        "Gate 12  Seat 14A  Boarding 7:25", "Passenger Sam Taylor"}}));
    EXPECT_FALSE(palette().sure() && target() == "Work/Invoices") << target();
}

TEST_F(InboxRuns, APayslipAfterAnotherWasFiledBesideThePayslips) {
    land("Payslip 2025-04.pdf", payslip("1 April 2025 to 30 April 2025"));
    fileInto("Work/Payslips");
    h.clock->advance(4min);
    expectPreselectedAndFiledWithOneReturn(
        "Payslip 2025-05.pdf", payslip("1 May 2025 to 31 May 2025"), "Work/Payslips");
}

}  // namespace
}  // namespace qv::TestSupport
