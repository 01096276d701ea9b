/*
 * Checks the modal OU picker from both sides: what its tree shows while it is open, and what its
 * selection vectors hold after it closes. Since ShowModal blocks, a test sets the picker's inputs
 * and creates a ModalDriver first; the driver's callback then reads the tree, clicks and presses a
 * button from inside the modal loop. The helpers flatten the tree into plain records, so most
 * checks can run on those copies once the dialog has ended. Message boxes land in m_boxes, which
 * shows what the user was told.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/reports/ProductInfo.h"
#include "TorvikQuellbrook/pickers/CEnumOUs.h"
#include "core/directory/DomainConnection.h"
#include "TorvikQuellbrook/controls/CGenericTreeCtrl.h"
#include "support/LdapAdmin.h"
#include "PickerWindowFixture.h"

namespace
{
/// One tree item as the picker shows it.
struct Shown
{
    // parentDN is the dn of the record one level up, and empty for the root. Both come from the
    // walk, not from cutting up the DN text, so a comma inside a name cannot mislead them.
    std::string name, dn, parentDN;
    bool checked = false, expanded = false, hasChildren = false;
    // A handle into the live tree, for clicking the item while the dialog is still open; the other
    // fields are copies.
    wxTreeItemId item;
};

/// The items in tree order (an item before its branch).
void Walk(CEnumOUs& picker, const wxTreeItemId& item, const std::string& parentDN, std::vector<Shown>& out)
{
    // An item without data still gets a record, marked "<no data>", so it shows up in a failed
    // comparison instead of crashing the walk.
    const OUTreeItemData* pData = picker.ItemData(item);
    Shown shown;
    shown.name = picker.ouTree->GetItemText(item).utf8_string();
    shown.dn = pData ? pData->distinguishedName.utf8_string() : "<no data>";
    shown.parentDN = parentDN;
    shown.checked = picker.ouTree->IsChecked(item);
    shown.expanded = picker.ouTree->IsExpanded(item);
    shown.hasChildren = picker.ouTree->ItemHasChildren(item);
    shown.item = item;
    out.push_back(shown);
    // The cookie holds the position among this item's children. It is local to the call, so the
    // recursion into a child cannot disturb the parent's enumeration.
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = picker.ouTree->GetFirstChild(item, cookie); child.IsOk();
         child = picker.ouTree->GetNextChild(item, cookie))
        Walk(picker, child, shown.dn, out);
}

// Gives an empty list when the tree has no root, which lets a test fail on an assertion rather
// than on an invalid item.
std::vector<Shown> Items(CEnumOUs& picker)
{
    std::vector<Shown> items;
    if (picker.ouTree->GetRootItem().IsOk())
        Walk(picker, picker.ouTree->GetRootItem(), "", items);
    return items;
}

// Compares the whole DN, case included. The result points into the caller's vector, so that vector
// must outlive it and stay unchanged.
const Shown* Find(const std::vector<Shown>& items, const std::string& dn)
{
    for (const Shown& shown : items)
        if (shown.dn == dn)
            return &shown;
    return nullptr;
}

// Sends the tree the event of a click on the state image. ProcessWindowEvent runs the handlers
// before it returns, so a press on OK straight afterwards comes after the tick has been handled.
void ClickCheckBox(CEnumOUs& picker, const wxTreeItemId& item)
{
    wxTreeEvent event(wxEVT_TREE_STATE_IMAGE_CLICK, picker.ouTree, item);
    picker.ouTree->ProcessWindowEvent(event);
}

std::vector<std::string> Utf8(const std::vector<wxString>& texts)
{
    std::vector<std::string> out;
    for (const wxString& text : texts)
        out.push_back(text.utf8_string());
    return out;
}
}

class CEnumOUsTest : public PickerWindowTest
{
protected:
    std::string Base() const { return m_strBase.utf8_string(); }
    // Takes the leading part of a DN, innermost unit first: "OU=Engineering,OU=Staff" becomes that
    // text, a comma and the domain's DN, meaning Engineering inside Staff.
    std::string Unit(const std::string& rdns) const { return rdns + "," + Base(); }
};

TEST_F(CEnumOUsTest, AllTicksTheWholeTreeRootedAtTheDomainWithoutTheSystemBranch)
{
    CEnumOUs picker;
    picker.SetDomain(RegisterDomain(), m_strDomain);
    picker.previousSelection = "All";
    // Declared before the driver because its callback fills it by reference during ShowModal.
    std::vector<Shown> items;
    wxString strTitle;
    ModalDriver driver([&](wxDialog& dialog) {
        strTitle = dialog.GetTitle();
        items = Items(picker);
        Press(dialog, wxID_OK);
    });
    ASSERT_EQ(picker.ShowModal(), wxID_OK);
    EXPECT_TRUE(driver.m_bFound);
    EXPECT_FALSE(driver.m_bLeftOpen);
    EXPECT_EQ(strTitle, "All OUs");
    EXPECT_TRUE(m_boxes.empty());

    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].name, "quellbrook");
    EXPECT_EQ(items[0].dn, Base());
    EXPECT_TRUE(items[0].expanded);
    for (const Shown& shown : items)
    {
        EXPECT_TRUE(shown.checked) << shown.dn;
        // A DN ends with its parent's DN, so this search catches the system container and whatever
        // lies below it. The ordinary unit OU=System does not match, and the table below requires
        // it to be present.
        EXPECT_EQ(shown.dn.find("CN=System," + Base()), std::string::npos) << shown.dn;
    }
    const struct
    {
        std::string dn, name, parent;
    } expected[] = {
        {Unit("OU=System"), "System", Base()},
        {Unit("OU=Sales/East"), "Sales/East", Base()},
        {Unit("OU=Platform,OU=Engineering,OU=Staff"), "Platform", Unit("OU=Engineering,OU=Staff")},
        {Unit("CN=Users"), "Users", Base()},
    };
    for (const auto& e : expected)
    {
        const Shown* pShown = Find(items, e.dn);
        ASSERT_NE(pShown, nullptr) << e.dn;
        EXPECT_EQ(pShown->name, e.name);
        EXPECT_EQ(pShown->parentDN, e.parent);
    }

    // Every item comes back, in tree order; the callers then store "All" again.
    EXPECT_EQ(picker.ItemCount(), items.size());
    std::vector<std::string> dns, names;
    for (const Shown& shown : items)
    {
        dns.push_back(shown.dn);
        names.push_back(shown.name);
    }
    EXPECT_EQ(Utf8(picker.selectedOUDNs), dns);
    EXPECT_EQ(Utf8(picker.selectedOUNames), names);
}

TEST_F(CEnumOUsTest, EarlierChoicesAreTickedAloneAndExpandedIntoViewAndAMissingOneIsDropped)
{
    CEnumOUs picker;
    picker.SetDomain(RegisterDomain(), m_strDomain);
    picker.previousSelection = "all"; // not "All": the names are re-ticked one by one
    // Names and DNs are parallel vectors, paired by index. The missing unit sits in the middle, so
    // dropping it must not shift or lose the one after it.
    picker.selectedOUNames = {"Platform", "Gone", "Lab"};
    picker.selectedOUDNs = {Unit("OU=Platform,OU=Engineering,OU=Staff"), Unit("OU=Gone"), Unit("OU=Lab,OU=Workstations")};
    std::vector<Shown> items;
    ModalDriver driver([&](wxDialog& dialog) {
        items = Items(picker);
        Press(dialog, wxID_OK);
    });
    ASSERT_EQ(picker.ShowModal(), wxID_OK);
    EXPECT_FALSE(driver.m_bLeftOpen);

    std::vector<std::string> checked;
    for (const Shown& shown : items)
        if (shown.checked)
            checked.push_back(shown.dn);
    // Built by filtering the tree itself, so the test does not assume how the directory orders
    // Staff and Workstations.
    std::vector<std::string> expected;
    for (const Shown& shown : items) // tree order
        if (shown.dn == Unit("OU=Platform,OU=Engineering,OU=Staff") || shown.dn == Unit("OU=Lab,OU=Workstations"))
            expected.push_back(shown.dn);
    // Without this check, a unit absent from the tree would be missing from both lists and the
    // comparison would still pass.
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_EQ(checked, expected);
    // The ancestors are opened so the ticked units can be seen, but are not ticked themselves;
    // otherwise OK would return them as well.
    for (const char* parent : {"OU=Engineering,OU=Staff", "OU=Staff", "OU=Workstations"})
    {
        const Shown* pShown = Find(items, Unit(parent));
        ASSERT_NE(pShown, nullptr) << parent;
        EXPECT_TRUE(pShown->expanded) << parent;
        EXPECT_FALSE(pShown->checked) << parent;
    }
    EXPECT_FALSE(Find(items, Unit("OU=Sales/East"))->checked);
    EXPECT_EQ(Utf8(picker.selectedOUDNs), expected);
    EXPECT_EQ(picker.selectedOUNames.size(), 2u);
}

TEST_F(CEnumOUsTest, OkWithNothingTickedAsksAgainAndCancelKeepsTheCallersChoice)
{
    CEnumOUs picker;
    picker.SetDomain(RegisterDomain(), m_strDomain);
    picker.selectedOUNames = {"Gone"};
    picker.selectedOUDNs = {Unit("OU=Gone")};
    bool bOpenAfterOk = false;
    ModalDriver driver([&](wxDialog& dialog) {
        Press(dialog, wxID_OK);
        // Read between the two presses: still modal here means the first OK did not end the
        // dialog.
        bOpenAfterOk = dialog.IsModal();
        Press(dialog, wxID_CANCEL);
    });
    EXPECT_EQ(picker.ShowModal(), wxID_CANCEL);
    EXPECT_FALSE(driver.m_bLeftOpen);
    EXPECT_TRUE(bOpenAfterOk);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "Please select at least one OU.");
    EXPECT_EQ(m_boxes[0].m_strCaption, APP_TITLE);
    EXPECT_TRUE(m_boxes[0].m_nStyle & wxICON_NONE);
    // "Gone" is not a unit in the tree, yet it survives, so Cancel leaves the vectors as the
    // caller filled them, even for choices the tree could not tick.
    EXPECT_EQ(Utf8(picker.selectedOUNames), std::vector<std::string>{"Gone"});
    EXPECT_EQ(Utf8(picker.selectedOUDNs), std::vector<std::string>{Unit("OU=Gone")});
}

TEST_F(CEnumOUsTest, TickingAUnitReturnsItAndEachUnitBelowItUnitFirst)
{
    CEnumOUs picker;
    picker.SetDomain(RegisterDomain(), m_strDomain);
    ModalDriver driver([&](wxDialog& dialog) {
        const std::vector<Shown> items = Items(picker);
        const Shown* pStaff = Find(items, Unit("OU=Staff"));
        // A fatal assertion leaves only this callback, so the click and the press on OK are
        // skipped while the test body goes on.
        ASSERT_NE(pStaff, nullptr);
        ClickCheckBox(picker, pStaff->item);
        Press(dialog, wxID_OK);
    });
    ASSERT_EQ(picker.ShowModal(), wxID_OK);
    // One click on Staff yields three entries, a unit ahead of those inside it: Staff, then
    // Engineering, then Platform.
    EXPECT_EQ(Utf8(picker.selectedOUNames), (std::vector<std::string>{"Staff", "Engineering", "Platform"}));
    EXPECT_EQ(Utf8(picker.selectedOUDNs),
              (std::vector<std::string>{Unit("OU=Staff"), Unit("OU=Engineering,OU=Staff"),
                                        Unit("OU=Platform,OU=Engineering,OU=Staff")}));
}

TEST_F(CEnumOUsTest, UnitsWhoseNamesHoldASlashOrACommaAreShownAndChosenByTheirOwnNames)
{
    LdapAdmin admin(PeerValue("TQB_DC1"));
    ASSERT_TRUE(admin.IsOpen()) << admin.LastError();
    // The C++ literal yields a backslash before the comma. In a DN that makes the comma part of
    // the name, so this is one unit called "North, West" and not two components.
    const std::string strComma = Unit("OU=North\\, West");
    // Removes a unit left by an interrupted run, which would make Add fail. The result is ignored
    // because normally there is nothing to delete.
    admin.DeleteTree(strComma);
    ASSERT_TRUE(admin.Add(strComma, {{"objectClass", {"organizationalUnit"}}})) << admin.LastError();

    CEnumOUs picker;
    picker.SetDomain(RegisterDomain(), m_strDomain);
    std::vector<std::string> labels;
    ModalDriver driver([&](wxDialog& dialog) {
        const std::vector<Shown> items = Items(picker);
        for (const std::string& dn : {Unit("OU=Sales/East"), strComma})
        {
            const Shown* pShown = Find(items, dn);
            ASSERT_NE(pShown, nullptr) << dn;
            labels.push_back(pShown->name);
            ClickCheckBox(picker, pShown->item);
        }
        Press(dialog, wxID_OK);
    });
    // The result is kept and asserted only after the unit is deleted, since a failed ASSERT would
    // leave the test at once and the unit would stay in the directory.
    const int nResult = picker.ShowModal();
    EXPECT_TRUE(admin.DeleteTree(strComma)) << admin.LastError();
    ASSERT_EQ(nResult, wxID_OK);
    EXPECT_EQ(labels, (std::vector<std::string>{"Sales/East", "North, West"}));
    ASSERT_EQ(picker.selectedOUDNs.size(), 2u);
    const std::vector<std::string> dns = Utf8(picker.selectedOUDNs);
    const std::vector<std::string> names = Utf8(picker.selectedOUNames);
    // The order of the two units is left open; what matters is that each name stands at the same
    // index as its DN.
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(names[i], dns[i] == strComma ? "North, West" : "Sales/East") << dns[i];
    EXPECT_NE(std::find(dns.begin(), dns.end(), strComma), dns.end());
    EXPECT_NE(std::find(dns.begin(), dns.end(), Unit("OU=Sales/East")), dns.end());
}

TEST_F(CEnumOUsTest, AStoredPasswordThatNoLongerWorksOpensTheDomainSettingsInsteadOfThePicker)
{
    CEnumOUs picker;
    picker.SetDomain(RegisterDomain("no-longer-valid"), m_strDomain);
    picker.selectedOUNames = {"Staff"};
    picker.selectedOUDNs = {Unit("OU=Staff")};
    SettingsShown shown;
    // The dialog the driver meets here is the domain settings, not the picker, so the callback
    // reads its fields into shown for the checks below.
    ModalDriver driver([&](wxDialog& dialog) { ReadSettingsDialog(dialog, shown); });
    EXPECT_EQ(picker.ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(driver.m_bFound);
    EXPECT_FALSE(driver.m_bLeftOpen);
    EXPECT_FALSE(picker.IsShown());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "\"" + m_strDomain + "\" Invalid credential !");
    EXPECT_EQ(m_boxes[0].m_strCaption, APP_TITLE);
    EXPECT_TRUE(m_boxes[0].m_nStyle & wxICON_ERROR);
    // The edit dialog of the domain's stored connection.
    EXPECT_EQ(shown.m_strCaption, DOMAIN_SETTINGS_CAPTION);
    EXPECT_EQ(shown.m_strDomain, m_strDomain);
    EXPECT_EQ(shown.m_strServer, Peer("TQB_DC1"));
    EXPECT_TRUE(shown.m_bServerEditable);
    EXPECT_TRUE(shown.m_bApplyShown);
    // A failed bind ends like Cancel for the caller: the earlier choice is still in both vectors.
    EXPECT_EQ(Utf8(picker.selectedOUDNs), std::vector<std::string>{Unit("OU=Staff")});
    EXPECT_EQ(Utf8(picker.selectedOUNames), std::vector<std::string>{"Staff"});
}
