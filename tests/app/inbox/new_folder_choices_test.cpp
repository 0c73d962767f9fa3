// The new-folder pane's two ordered lists: name ideas from the document's name, shortest first,
// and parent folders, most filed into first.

#include <gtest/gtest.h>

#include <algorithm>

#include "models/NewFolderChoices.h"

namespace qv {
namespace {

TEST(NewFolderNames, PartsLongerThanTwoCharactersAndTheWholeNameShortestFirst) {
    std::vector<std::string> names = NewFolderChoices::suggestedNames("Rent-Invoice-2024.pdf");
    ASSERT_EQ(names.size(), 4u);
    // "Rent" and "2024" are equally long: in either order.
    std::sort(names.begin(), names.begin() + 2);
    EXPECT_EQ(names, (std::vector<std::string>{"2024", "Rent", "Invoice", "Rent-Invoice-2024"}));

    EXPECT_EQ(NewFolderChoices::suggestedNames("ab_Quarterly — Report.txt"),
              (std::vector<std::string>{"Report", "Quarterly", "ab_Quarterly — Report"}));
    EXPECT_EQ(NewFolderChoices::suggestedNames("Notes.md"), std::vector<std::string>{"Notes"});
    EXPECT_TRUE(NewFolderChoices::suggestedNames("").empty());
    // Five ideas, the four shortest kept.
    EXPECT_EQ(NewFolderChoices::suggestedNames("aaa-bbbb-ccccc-dddddd.pdf").size(), 4u);
}

TEST(NewFolderNames, ALetterWithItsCombiningAccentIsOneCharacter) {
    // "Cafe" + U+0301 has five code points but four characters, so it is shorter than "Bistro".
    const std::string cafe = "Cafe\xCC\x81";
    const std::vector<std::string> names = NewFolderChoices::suggestedNames(cafe + "-Bistro.pdf");
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], cafe);
    EXPECT_EQ(names[1], "Bistro");
}

IndexedFolder folder(const std::string& id, const std::string& name, std::int64_t filed) {
    IndexedFolder made;
    made.id = made.path = id;
    made.name = name;
    made.filedCount = filed;
    return made;
}

std::vector<std::string> ids(const std::vector<IndexedFolder>& folders) {
    std::vector<std::string> out;
    for (const IndexedFolder& f : folders) out.push_back(f.id);
    return out;
}

// Which folders are offered is decided by the order; they are listed alphabetically.
std::vector<std::string> offered(const std::vector<IndexedFolder>& folders,
                                 const std::unordered_set<std::string>& alsoOffer = {},
                                 const std::string& chosen = "") {
    return ids(NewFolderChoices::pickable(folders, alsoOffer, chosen, folders));
}

TEST(NewFolderParents, TheTwentyFiledIntoMostAreOfferedTiesGoToTheLaterName) {
    std::vector<IndexedFolder> folders;
    for (int i = 0; i < 19; ++i) folders.push_back(folder("/f" + std::to_string(i), "F", 10));
    folders.push_back(folder("/apple", "apple", 2));
    folders.push_back(folder("/Zoo", "Zoo", 2));
    folders.push_back(folder("/never", "never", 0));
    const std::vector<std::string> shown = offered(folders);
    ASSERT_EQ(shown.size(), 20u);
    // Upper case sorts before lower case, so "apple" is the later name and wins the 20th place.
    EXPECT_NE(std::find(shown.begin(), shown.end(), "/apple"), shown.end());
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "/Zoo"), shown.end());
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "/never"), shown.end());

    // The chosen parent and the extra offers join, even never filed into.
    const std::vector<std::string> withChosen = offered(folders, {}, "/Zoo");
    EXPECT_EQ(withChosen.size(), 21u);
    EXPECT_EQ(offered({folder("/never", "never", 0)}, {"/never"}),
              std::vector<std::string>{"/never"});
    EXPECT_TRUE(offered({folder("/never", "never", 0)}).empty());
}

TEST(NewFolderParents, TheListFollowsTheAlphabeticalListItIsGiven) {
    const std::vector<IndexedFolder> folders{folder("/Bills", "Bills", 3), folder("/Tax", "Tax", 7),
                                             folder("/Rent", "Rent", 7)};
    const std::vector<IndexedFolder> az{folders[0], folders[2], folders[1]};
    EXPECT_EQ(ids(NewFolderChoices::pickable(folders, {}, "", az)),
              (std::vector<std::string>{"/Bills", "/Rent", "/Tax"}));
}

}  // namespace
}  // namespace qv
