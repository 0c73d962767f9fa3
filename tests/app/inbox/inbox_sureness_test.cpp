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

std::string boardingPass() {
    return pdfWithPages({{"Boarding pass", "Flight QF 431 Sydney to Melbourne",
                          "Gate 12  Seat 14A  Boarding 7:25", "Passenger Sam Taylor"}});
}

std::string weekendPlansMail() {
    return "From: Alex <alex@example.com>\nSubject: Re: weekend plans\n\nSee you at the beach on "
           "Saturday, bring the kids and the dog.\n";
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

    // Hands the downloaded `waiting` files to the queue together, and expects no row to be
    // preselected for them and Return to file none of them.
    void expectNotPreselectedNorFiledByOneReturn(const std::vector<std::string>& waiting) {
        h.captureQueue().enqueue(waiting, false);
        ASSERT_TRUE(h.settle());
        ASSERT_EQ(h.captureQueue().length(), static_cast<int>(waiting.size()));
        EXPECT_TRUE(screen.filesAll());
        EXPECT_FALSE(palette().sure());
        EXPECT_EQ(target(), "");
        EXPECT_EQ(screen.primaryTitle(), "Pick a folder");
        screen.fileToTarget();  // Return
        ASSERT_TRUE(h.settle());
        EXPECT_EQ(h.captureQueue().length(), static_cast<int>(waiting.size()));
        for (const std::string& file : waiting) EXPECT_TRUE(exists(file)) << file;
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

    // A download that fits no folder clearly: the last-used folder shows first, not preselected.
    land("Re: weekend plans.eml", weekendPlansMail());
    EXPECT_EQ(firstRow(), "Home/Electricity");
    EXPECT_FALSE(palette().sure());
    EXPECT_EQ(target(), "");
    fileInto("Health");  // out of the way, by a click

    // A download sure on content for its own folder goes above the recent folders, preselected
    // there: never for the folder filed into just before.
    land("Boarding pass.pdf", boardingPass());
    EXPECT_EQ(firstRow(), "Travel/Tickets");
    EXPECT_TRUE(palette().sure());
    EXPECT_EQ(target(), "Travel/Tickets");
}

TEST_F(InboxSureness, AfterAPutBackFiveUnrelatedDownloadsAreNotPreselectedNorFiledByOneReturn) {
    putBackATaxReturn();
    const std::vector<std::string> waiting{
        download("Lemon tart.pdf", lemonTart()),
        download("IMG_2041.jpg", PackingFixtures::photoJpeg(640, 480, 80)),
        download("Re: weekend plans.eml", weekendPlansMail()),
        download("Quarterly report.pdf",
                 pdfWithPages({{"Quarterly sales report", "Revenue grew 8 percent"}})),
        download("Water bill.pdf",
                 pdfWithPages({{"City Water", "Water usage bill", "Amount due 96.40"}})),
    };
    expectNotPreselectedNorFiledByOneReturn(waiting);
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
        made[2].second = numbered({"Electricity bill ", "Harbour Energy statement "}, 12);
        const std::vector<std::pair<std::string, std::vector<std::string>>> more{
            {"Home/Gas", {"Harbour Energy gas bill January.pdf", "Harbour Energy gas bill April.pdf"}},
            {"Home/Water", {"Water bill Q1.pdf", "Water usage statement.pdf"}},
            {"Home/Internet", {"Broadband bill March.pdf", "Modem setup guide.pdf"}},
            {"Home/Council rates", {"Council rates notice 2025.pdf"}},
            {"Work/Invoices", numbered({"Northwind Invoice 0", "Contoso Invoice 2025-", "Fabrikam invoice ", "Adatum INV-"}, 20)},
            {"Work/Quotes", {"Northwind Quote 012.pdf", "Contoso quote consulting.pdf"}},
            {"Work/Purchase orders", {"Northwind purchase order 2025-118.pdf"}},
            {"Work/Payslips", numbered({"Payslip 2023-", "Payslip 2024-", "Payslip 2025-"}, 15)},
            {"Work/Timesheets", {"Timesheet March 2025.pdf", "Timesheet April 2025.pdf"}},
            {"Finance/Superannuation", {"Super statement 2024.pdf", "Super contributions.pdf"}},
            {"Finance/Bank statements", {"Bank statement March 2025.pdf"}},
        };
        made.insert(made.end(), more.begin(), more.end());
        return made;
    }

    static std::vector<std::string> numbered(const std::vector<std::string>& stems, int count) {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
            names.push_back(stems[i % stems.size()] + std::to_string(10 + i) + ".pdf");
        return names;
    }

    // Two pages as real bills, invoices and payslips have them: a few lines of their own, then
    // the sender's standing text, which says little about the kind of document.
    static std::string withStandingText(std::vector<std::string> own,
                                        const std::vector<std::string>& standing) {
        std::vector<std::string> second(standing.begin() + standing.size() / 2, standing.end());
        own.insert(own.end(), standing.begin(), standing.begin() + standing.size() / 2);
        return pdfWithPages({own, second});
    }

    static const std::vector<std::string>& supplierText() {
        static const std::vector<std::string> text{
            "Ways to pay: online with your card, by direct debit from your bank account, at any",
            "post office with this slip, or by phone any time. Payments take up to three business",
            "days to reach us. If you pay by direct debit we will take the amount on the due date.",
            "Having trouble paying? Call us early and we will work out a plan with you. Help is",
            "available through our support program, and you may be eligible for concessions.",
            "Your privacy matters: we collect personal information to provide our services and",
            "handle it as our privacy policy describes. Read it on our website or ask for a copy.",
            "Complaints: if we have not resolved your complaint, you can contact the ombudsman,",
            "a free and independent service. Interpreter service available in many languages.",
            "Moving house? Tell us at least three business days before you move so that we can",
            "arrange a final reading. Keep this notice for your records. Prices include GST.",
            "Customer service: Monday to Friday 8am to 8pm. Faults and emergencies: 24 hours.",
            "Understanding your account: the summary on the first page shows what you owe, what",
            "you paid since the last notice and any credit. Charges are worked out from readings",
            "or estimates; an estimate is marked with the letter E and adjusted at the next read.",
            "Green choices: you can add accredited renewable supply to your plan at any time.",
            "Concessions and rebates reduce your charges if you hold an eligible card; tell us",
            "your card details and we apply the rebate from the next period. Late payment fees",
            "may apply when we do not receive payment by the due date shown on the notice.",
            "Your plan: market offer, no lock-in contract, prices may change with notice.",
            "Compare plans on the government comparison website before you choose a new one.",
            "Paperless notices arrive by email and save paper; switch in the online portal.",
            "Security deposits are refunded with interest after a year of payments on time.",
            "Account number and customer reference must be quoted with every payment you make.",
        };
        return text;
    }

    static std::string electricityBill(const std::string& month, const std::string& amount) {
        return withStandingText(
            {"Harbour Energy", "Tax invoice: electricity, " + month + " 2025",
             "Account 4471 2290   Supply address 12 Beach Road",
             "Supply charge 31 days   Peak usage 388 kWh   Off-peak 124 kWh",
             "Total amount due " + amount + " by the 21st"},
            supplierText());
    }

    static std::string northwindInvoice(const std::string& number, const std::string& total) {
        static const std::vector<std::string> termsOfTrade{
            "Terms of trade. These terms apply to every order unless we agreed otherwise in",
            "writing. Prices are in dollars and include GST where it applies. Quotes are valid",
            "for thirty days. Title to goods passes on full payment; risk passes on delivery.",
            "Payment is due within thirty days of the date shown. Please quote the reference",
            "with your payment. Overdue amounts may attract interest at the rate the law allows",
            "and the reasonable costs of recovering them. We may suspend supply while an account",
            "is overdue. Disputes must be raised in writing within seven days of receipt.",
            "Returns: goods may be returned within fourteen days in their original packaging",
            "with proof of purchase. Services are not refundable once performed, except as the",
            "consumer law requires. Our liability is limited to supplying the services again or",
            "paying for them to be supplied again. We are not liable for indirect loss.",
            "Privacy: we hold your details to manage your account and do not sell them.",
            "Remittance advice to accounts at our address, or by email to the accounts team.",
            "Electronic funds transfer preferred; card payments attract a surcharge of 1.2 %.",
            "Thank you for your business. Questions about this document: call the accounts team.",
            "Northwind Traders Pty Ltd, 44 Harbour Street, Sydney. ABN 12 345 678 901.",
        };
        return withStandingText(
            {"Northwind Traders", "Invoice " + number, "Bill to: Sam Taylor, Taylor Consulting",
             "Consulting services, 12 hours at 150.00",
             "Subtotal " + total + "   Payment within 30 days"},
            termsOfTrade);
    }

    static std::string payslip(const std::string& period) {
        static const std::vector<std::string> employerText{
            "Your pay is deposited into the account you nominated. Please check this statement",
            "and tell the payroll team within 14 days if anything is not right. Keep it for your",
            "records: you may need it to apply for a loan or to prepare your tax return.",
            "Superannuation is paid into your chosen fund each quarter. Salary sacrifice and",
            "additional contributions can be arranged through the employee portal.",
            "Leave is accrued each pay period. Apply for leave at least two weeks in advance",
            "through the portal; your manager approves it. Personal leave needs a certificate",
            "for absences of more than two days. Questions about your pay: payroll helpdesk,",
            "Monday to Friday 9am to 5pm. Your information is handled under our privacy policy.",
            "Changes to your bank account, address or tax details must be made in the portal.",
            "Year to date figures include every pay period since the start of the financial",
            "year. Allowances are shown separately and may be taxed differently from salary.",
            "Deductions you asked for, such as union fees or donations, appear under their own",
            "heading. Reimbursements are not income and carry no tax; keep your receipts.",
            "Overtime and penalty rates follow your agreement; hours are taken from approved",
            "timesheets. Public holidays falling on your working days are paid at base rate.",
            "Long service leave accrues after seven years of continuous service with us.",
            "If you leave, your final pay includes unused annual leave and any amounts owing.",
            "Employee assistance: free and confidential counselling for you and your family.",
            "The company's policies are on the intranet; ask your manager for anything missing.",
        };
        return withStandingText(
            {"Taylor Consulting Pty Ltd", "Payslip for the period " + period,
             "Employee: Sam Taylor   Employee ID 0042",
             "Gross pay 7,250.00   PAYG tax withheld 1,842.00",
             "Superannuation 797.50   Net pay 5,408.00"},
            employerText);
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
    land("Boarding pass.pdf", boardingPass());
    EXPECT_FALSE(palette().sure() && target() == "Work/Invoices") << target();
}

TEST_F(InboxRuns, FiveUnrelatedWaitingFilesAfterARunAreNotFiledByOneReturn) {
    land("Northwind Invoice 033.pdf", northwindInvoice("033", "1,800.00"));
    fileInto("Work/Invoices");
    h.clock->advance(1min);
    const std::vector<std::string> waiting{
        download("Northwind Invoice 034.pdf", northwindInvoice("034", "1,950.00")),
        download("Lemon tart.pdf", lemonTart()),
        download("Payslip 2025-05.pdf", payslip("1 May 2025 to 31 May 2025")),
        download("Harbour Energy May.pdf", electricityBill("May", "163.80")),
        download("Boarding pass.pdf",
                 pdfWithPages({{"Boarding pass", "Flight QF 431 Sydney to Melbourne"}})),
    };
    expectNotPreselectedNorFiledByOneReturn(waiting);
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
