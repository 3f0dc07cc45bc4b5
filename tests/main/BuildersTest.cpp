// The tree, menu and toolbar builders over recording ports and a scripted cell logic.
#include "markup/NestedBody.h"
#include "markup/clsSheetCellId.h"
#include "markup/cuiMenu.h"
#include "markup/cuiToolBar.h"
#include "markup/cuiTree.h"
#include "platform/Clock.h"
#include "platform/Timers.h"
#include "base/cmcEvMan.h"
#include "tests/markup/FixtureTexts.h"
#include "tests/support/Texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

// Installs a manual clock and a manual timer service as the platform's globals for the object's
// life. The clock is declared before the timers because the timer service is built from it and
// members are built in declaration order. The destructor unsets them in the reverse order.
struct Clocked {
    platform::ManualClock clock;
    platform::ManualTimerService timers{clock};
    Clocked()
    {
        platform::setClock(&clock);
        platform::setTimers(&timers);
    }
    ~Clocked()
    {
        platform::setTimers(nullptr);
        platform::setClock(nullptr);
    }
};

// Event manager of the test, on the manual timers.
struct Events : Clocked {
    // Events derives from Clocked, so the clock and timers are in place before the event manager
    // is built and are removed only after it is destroyed.
    cmcEvMan events;
    Events() { SetEvMan(&events); }
    ~Events() { SetEvMan(nullptr); }
};

// Records what a menu builder does instead of showing a menu. Items live in a map keyed by a
// handle that counts up from 0. Click replays a user's choice through the events interface the
// menu handed over in SetEvents.
class FakeMenu : public cmcMenuPort {
public:
    struct Entry {
        int32_t parent;
        std::string caption, shortcut;
        ShortcutUse use;
        bool checked = false, visible = true, enabled = true;
    };
    void SetEvents(cmcMenuEvents* events) override { events_ = events; }
    int32_t AddItem(int32_t parent, const std::string& caption, const std::string& shortcut, int32_t,
                    ShortcutUse use) override
    {
        // Handles are assigned in increasing order and the map is ordered by key, so iterating
        // entries visits items in the order they were added.
        entries[next] = Entry{parent, caption, shortcut, use};
        return next++;
    }
    void RemoveChildren(int32_t parent) override
    {
        // For each direct child, the recursion first removes its descendants, then erase(it)
        // removes the child and returns the following entry. std::map::erase leaves iterators to
        // other entries valid, so the walk continues past the erased branch.
        for (auto it = entries.begin(); it != entries.end();)
            it = it->second.parent == parent ? (RemoveChildren(it->first), entries.erase(it)) : std::next(it);
    }
    // at() throws std::out_of_range for a handle that was never added or was removed, so a builder
    // that touches a stale item fails the test.
    void SetCaption(int32_t item, const std::string& caption) override { entries.at(item).caption = caption; }
    void SetChecked(int32_t item, bool on) override { entries.at(item).checked = on; }
    void SetVisible(int32_t item, bool on) override { entries.at(item).visible = on; }
    void SetEnabled(int32_t item, bool on) override { entries.at(item).enabled = on; }
    void SetImageIndex(int32_t, int32_t) override {}
    void Click(int32_t item) { events_->MenuItemClicked(item); }
    // Lists the direct children of parent in ascending handle order, which is creation order. The
    // tests index into this list by menu position.
    std::vector<int32_t> Children(int32_t parent) const
    {
        std::vector<int32_t> children;
        for (const auto& [handle, entry] : entries)
            if (entry.parent == parent)
                children.push_back(handle);
        return children;
    }

    std::map<int32_t, Entry> entries;
    int32_t next = 0;
    cmcMenuEvents* events_ = nullptr;
};

// Records toolbar calls. insert puts each new handle at the front of order. Buttons inserted from
// the last markup line to the first therefore end up in markup order from left to right, and the
// ToolBar test expects exactly that.
class FakeToolBar : public cmcToolBarPort {
public:
    struct Entry {
        std::string hint;
        int32_t width = 0; // separators only
        bool wrap = false, separator = false, check = false, pressed = false, enabled = true;
    };
    void SetEvents(cmcToolBarEvents* events) override { events_ = events; }
    // Empties only the visible order; entries and next remain, so handles keep counting up across
    // rebuilds.
    void Clear() override { order.clear(); }
    int32_t InsertButton(int32_t, const std::string& hint) override { return insert(Entry{hint}); }
    // Aggregate order is hint, width, wrap, separator, so this sets the width and wrap given and
    // marks the entry as a separator.
    int32_t InsertSeparator(int32_t width, bool wrap) override { return insert(Entry{"", width, wrap, true}); }
    void SetAutoWrap(bool on) override { autoWrap = on; }
    void SetCheckStyle(int32_t b, bool on) override { entries.at(b).check = on; }
    void SetPressed(int32_t b, bool on) override { entries.at(b).pressed = on; }
    void SetEnabled(int32_t b, bool on) override { entries.at(b).enabled = on; }
    void SetImageIndex(int32_t, int32_t) override {}
    int32_t insert(Entry entry)
    {
        entries[next] = entry;
        order.insert(order.begin(), next);
        return next++;
    }

    std::map<int32_t, Entry> entries;
    std::vector<int32_t> order; // left to right
    bool autoWrap = true;
    int32_t next = 0;
    cmcToolBarEvents* events_ = nullptr;
};

// Records tree nodes in a vector, and each node's handle is its index. Clear empties the vector,
// so handles start at 0 again after a rebuild. Expanded reads the stored flag, so a test can
// expand nodes by writing nodes[n].expanded directly.
class FakeTree : public cmcTreePort {
public:
    struct Node {
        int32_t parent;
        std::string caption;
        int32_t image;
        bool expanded = false;
        int32_t overlay = kNoOverlay;
    };
    void SetEvents(cmcTreeEvents*) override {}
    void Clear() override { nodes.clear(); }
    int32_t AddNode(int32_t parent, const std::string& caption, int32_t image) override
    {
        nodes.push_back(Node{parent, caption, image});
        // The handle returned is the index of the node just appended, so the first node added is
        // 0.
        return int32_t(nodes.size() - 1);
    }
    void SetCaption(int32_t node, const std::string& caption) override { nodes.at(size_t(node)).caption = caption; }
    void SetFont(const cmcFont&) override {}
    void SetColour(uint32_t) override {}
    // Keeps which image each overlay number shows; the Tree test reads the error and warning
    // entries from it.
    void SetOverlayImage(int32_t overlay, int32_t image) override { overlayImages[overlay] = image; }
    void SetOverlay(int32_t node, int32_t overlay) override { nodes.at(size_t(node)).overlay = overlay; }
    void SetExpanded(int32_t node, bool on) override { nodes.at(size_t(node)).expanded = on; }
    bool Expanded(int32_t node) const override { return nodes.at(size_t(node)).expanded; }
    int32_t Selected() const override { return selected; }
    void Select(int32_t node) override { selected = node; }
    void SetShown(bool) override {}
    bool HasFocus() const override { return false; }
    void TakeFocus() override {}

    std::vector<Node> nodes;
    std::map<int32_t, int32_t> overlayImages;
    int32_t selected = kNoNode;
};

// Sets the user flags a test asks for by logic number and records every call.
class ScriptedLogic : public cmcCellHandler {
public:
    // Logs every call, with the caller's logic or -1 when there is no caller cell. In Display
    // mode, a logic listed in flags gets Flags 0 to 3 from the low four bits and the shared
    // display text as its output; unlisted logics are left untouched. Every call returns Nothing.
    int Dispatch(clsSheetCellId& id, int mode) override
    {
        calls.push_back({id.cell->logic, id.cell->argument, mode, id.command,
                         id.caller && id.caller->cell ? id.caller->cell->logic : -1});
        if (mode == Display)
            if (auto found = flags.find(id.cell->logic); found != flags.end()) {
                // For example, 0b1110 sets Flag 0 off and Flags 1, 2 and 3 on; the Menu test reads
                // that as visible off, enabled off and caption from the display text.
                for (int f = 0; f < 4; ++f)
                    id.cell->SetFlag(f, (found->second >> f) & 1);
                id.outputText = display;
            }
        return Nothing;
    }
    struct Call {
        int32_t logic, argument;
        int mode, command;
        int32_t callerLogic;
    };
    std::vector<Call> calls;
    std::map<int32_t, int> flags; // bit n = Flag n
    // One text for every logic listed in flags, not one per logic.
    std::string display;
};

// Declared here and defined further down, after markup/NameTables.h is included.
int32_t logicOf(const char* name);

} // namespace

#include "markup/NameTables.h"

namespace {
// Turns a logic name into its number through LookupLogic, for comparison with the logic fields the
// builders report.
int32_t logicOf(const char* name) { return LookupLogic(name); }
} // namespace

TEST(NestedBody, DepthsOpenAndCloseLevelsAndAShallowerFirstLevelEndsTheWalk)
{
    // Indentation sets the depth: " +a" has depth 1, "  +a1" depth 2, "    +a1x" depth 4, and "+c"
    // depth 0.
    markuptest::FixtureTexts texts({"#T_Body", " +a", "  +a1", "    +a1x", "  +a2", " +b", "+c", " +d", "#"});
    std::vector<std::pair<int32_t, std::string>> made;
    // Each callback returns its entry's index in made as the new node's handle, so the parent
    // numbers checked below are indices into made. The top level's parent is the -1 passed in.
    int consumed = WalkNestedBody(texts.Store(), "T_Body", -1, [&](int32_t parent, std::string_view text) {
        made.emplace_back(parent, std::string(text));
        return int32_t(made.size() - 1);
    });
    // The top level took its depth from " +a"; "+c" is shallower and ends it unbuilt.
    ASSERT_EQ(made.size(), 5u);
    EXPECT_EQ(made[1], std::make_pair(0, std::string("a1")));
    // "a1x" is two steps deeper than "a1" yet still becomes its direct child, so any greater depth
    // opens just one level.
    EXPECT_EQ(made[2], std::make_pair(1, std::string("a1x")));
    EXPECT_EQ(made[3], std::make_pair(0, std::string("a2")));
    EXPECT_EQ(made[4], std::make_pair(-1, std::string("b")));
    // Five lines, "+a" through "+b", were taken; the walk stopped at "+c" without building it or "
    // +d".
    EXPECT_EQ(consumed, 5);
}

TEST(Menu, BuildsNestedItemsWithShortcutsAndTakesItsStatesFromTheCellLogic)
{
    testsupport::ScopedTexts texts;
    Events events;
    FakeMenu port;
    ScriptedLogic logic;
    cuiMenu menu(0, port, nullptr, "GI_Menu_Main");
    menu.SetHandler(&logic);
    menu.Build();

    std::vector<int32_t> top = port.Children(cmcMenuPort::kRoot);
    ASSERT_EQ(top.size(), 8u);
    std::vector<std::string> captions;
    for (int32_t item : top)
        captions.push_back(port.entries[item].caption.substr(0, port.entries[item].caption.find('\t')));
    EXPECT_EQ(captions, (std::vector<std::string>{"&File", "&Edit", "&View", "COM &Port", "&Clone", "Vo&ice", "&Option",
                                                  "&Help"}));

    std::vector<int32_t> file = port.Children(top[0]);
    ASSERT_EQ(file.size(), 17u);
    EXPECT_EQ(port.entries[file[0]].shortcut, "Ctrl+N");
    EXPECT_EQ(port.entries[file[16]].shortcut, "Alt+F4");
    EXPECT_EQ(port.entries[file[4]].caption, "-");
    // Entries 5, 6 and 7 of File are Print, Print Preview and Export PDF, each with two sub-items.
    for (int at : {5, 6, 7})
        EXPECT_EQ(port.Children(file[size_t(at)]).size(), 2u) << "Print, Print Preview, Export PDF: Current, All";
    EXPECT_EQ(port.Children(file[8]).size(), 5u) << "Export CSV: all memory channels, the shown block, scan edges, TV, preset";
    EXPECT_EQ(port.Children(file[9]).size(), 5u) << "Import CSV: the same five lists";
    // "Font &Size" has no attribute block: no logic, it only opens its five sizes.
    // Undo and Redo, Redo with two shortcuts of which the first shows.
    std::vector<int32_t> edit = port.Children(top[1]);
    ASSERT_EQ(edit.size(), 2u);
    EXPECT_EQ(port.entries[edit[0]].shortcut, "Ctrl+Z");
    EXPECT_EQ(port.entries[edit[1]].shortcut, "Ctrl+Y,Ctrl+Shift+Z");
    // The first entry under View is Font Size; its cell has no logic, yet it still gets its five
    // sub-items.
    int32_t fontSize = port.Children(top[2])[0];
    EXPECT_FALSE(menu.CellOf(fontSize)->HasLogic());
    EXPECT_EQ(port.Children(fontSize).size(), 5u);
    EXPECT_EQ(port.Children(port.Children(top[6])[0]).size(), 18u) << "Preset TV CH";
    EXPECT_EQ(port.Children(top[7]).size(), 3u);

    // Flag0 checked, Flag1 hidden, Flag2 disabled, Flag3 caption from the display text.
    logic.flags[logicOf("CL_Menu_View_ToolBar")] = 1;
    logic.flags[logicOf("CL_Menu_File_Recent")] = 0b1110;
    logic.display = "&1 a.icf";
    // A refresh sent through the event manager makes the menu ask each item's Display state from
    // the logic again.
    events.events.Send(cuiMenu::EvRefresh);
    int32_t toolbar = port.Children(top[2])[2];
    EXPECT_TRUE(port.entries[toolbar].checked);
    EXPECT_FALSE(port.entries[file[11]].visible);
    EXPECT_FALSE(port.entries[file[11]].enabled);
    EXPECT_EQ(port.entries[file[11]].caption, "&1 a.icf");
    // New is not listed in flags, so Dispatch sets nothing on it and it stays enabled.
    EXPECT_TRUE(port.entries[file[0]].enabled);
    logic.flags.clear();
    // With flags empty, Dispatch sets nothing at all, yet the states return to unchecked and
    // visible. So a refresh does not carry flags over from the previous pass. Calling
    // RefreshStates directly gives the same result as the event.
    menu.RefreshStates();
    EXPECT_FALSE(port.entries[toolbar].checked);
    EXPECT_TRUE(port.entries[file[11]].visible);
}

TEST(Menu, AClickIsTheEnterCommandWithTheSheetsCurrentCellThenStatesRefresh)
{
    testsupport::ScopedTexts texts;
    Events events;
    struct Sheet {
        // Stands in for a sheet: it answers event 12 with five int32 values as raw bytes. The
        // second value is the logic that must come back as the click's caller logic.
        static void answer(void*, const cmcEvent& e)
        {
            if (e.id == 12) {
                int32_t record[5] = {2, logicOf("CL_Mch_Freq"), 105, 3, 7};
                uint8_t bytes[sizeof record];
                std::memcpy(bytes, record, sizeof record);
                EvMan().Answer(bytes, sizeof bytes);
            }
        }
    };
    EvMan().Register(&Sheet::answer, nullptr);
    FakeMenu port;
    ScriptedLogic logic;
    cuiMenu menu(0, port, nullptr, "GI_Menu_Main");
    menu.SetHandler(&logic);
    menu.Build();
    // The third entry under Help, the eighth top-level menu, is About.
    int32_t about = port.Children(port.Children(cmcMenuPort::kRoot)[7])[2];
    // Clearing the calls recorded during Build makes front() the click's own call.
    logic.calls.clear();
    port.Click(about);
    ASSERT_FALSE(logic.calls.empty());
    const ScriptedLogic::Call& click = logic.calls.front();
    EXPECT_EQ(click.logic, logicOf("CL_Help_About"));
    EXPECT_EQ(click.mode, cmcCellHandler::Activation);
    EXPECT_EQ(click.command, 13);
    EXPECT_EQ(click.callerLogic, logicOf("CL_Mch_Freq"));
    // More than 40 calls follow the click, because the states of all items are asked again after
    // it.
    EXPECT_GT(logic.calls.size(), 40u) << "every item's state asked again";
    // Pairs with the Register above, so the answering function does not stay registered beyond
    // this test.
    EvMan().Unregister(&Sheet::answer, nullptr);
}

TEST(Menu, AnEditItemMirrorsThePopupMenuOfTheCurrentCell)
{
    // A menu whose Edit item carries the logic cuiMenu::kEditTopLogic is presumably meant to
    // match, and a popup menu GI_PMenu_Edit with three lines: Edit..., a separator and Help. Every
    // item of the popup takes the CT_PopupMenu category from its BasicCell block.
    markuptest::FixtureTexts texts({"#M_BasicCell", "{}", "#M_Body", "+&Edit\t{(%CL_Menu_Edit_Top)}", "+&View", "#",
                                    "#GI_PMenu_Edit_BasicCell", "{(%CT_PopupMenu.)}", "#GI_PMenu_Edit_Body",
                                    "+Edit...\t{(%CL_PMenu_Edit:Enter)}", "+-", "+Help\t{(%CL_PMenu_Help)}", "#"});
    Events events;
    FakeMenu port;
    ScriptedLogic logic;
    cuiMenu menu(0, port, nullptr, "M");
    menu.SetHandler(&logic);
    std::vector<int32_t> chosen;
    menu.SetPopupHandler([&](const cmcCellObj& cell) { chosen.push_back(cell.logic); });
    menu.Build();
    int32_t edit = port.Children(cmcMenuPort::kRoot)[0];

    // What a sheet sends when its current cell's popup menu changes.
    EvMan().Send(cuiMenu::EvFillItem, 0, 0, "GI_PMenu_Edit");
    std::vector<int32_t> items = port.Children(edit);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(port.entries[items[0]].shortcut, "Enter");
    // The ":Enter" suffix in the markup gives the shortcut, but the item only displays it and does
    // not take the key.
    EXPECT_EQ(port.entries[items[0]].use, cmcMenuPort::ShortcutUse::ShowOnly) << "Enter stays with the sheet";
    EXPECT_EQ(menu.CellOf(items[0])->category, LookupCategory("CT_PopupMenu"));
    // Items[2] is Help, because the separator sits at index 1. Clicking it goes to the popup
    // handler with that cell, not to the menu's own command path.
    port.Click(items[2]);
    EXPECT_EQ(chosen, std::vector<int32_t>{logicOf("CL_PMenu_Help")});

    EvMan().Send(cuiMenu::EvClearItem, cuiMenu::kEditTopLogic);
    EXPECT_TRUE(port.Children(edit).empty());
    // Clearing removes the mirrored items from under Edit; Edit and View themselves stay at the
    // root.
    EXPECT_EQ(port.Children(cmcMenuPort::kRoot).size(), 2u) << "only the mirrored items go";
}

TEST(ToolBar, BuiltFromTheLastLineToTheFirstWithSeparatorsHintsAndStates)
{
    markuptest::FixtureTexts texts({"#B_BasicCell", "{}", "#B_Body", "New\t\t\t{(ImageIndex=0)(%CL_Menu_File_New)}", "-",
                                    "View\t{(%CL_Menu_View_ToolBar)}", "/", "Exit\t{(%CL_Menu_File_Exit)}", "#"});
    Events events;
    FakeToolBar port;
    ScriptedLogic logic;
    cuiToolBar bar(0, port, nullptr, "B");
    bar.SetHandler(&logic);
    bar.Build();
    // Five entries in markup order: New, the "-" separator, View, the "/" separator, and Exit.
    ASSERT_EQ(port.order.size(), 5u);
    EXPECT_EQ(port.entries[port.order[0]].hint, "New\t\t\t") << "layout tabs are part of the hint";
    EXPECT_EQ(port.entries[port.order[1]].width, cuiToolBar::kSeparatorWidth);
    // "/" becomes a separator that wraps the row, 1 pixel wide, and after it the toolbar's
    // auto-wrap is off.
    EXPECT_TRUE(port.entries[port.order[3]].wrap);
    EXPECT_EQ(port.entries[port.order[3]].width, 1);
    EXPECT_FALSE(port.autoWrap);
    EXPECT_EQ(port.entries[port.order[4]].hint, "Exit\t");

    logic.flags[logicOf("CL_Menu_View_ToolBar")] = 1;
    // 0b100 is Flag 2, so New shows disabled, while Flag 0 on View turns it into a pressed check
    // button.
    logic.flags[logicOf("CL_Menu_File_New")] = 0b100;
    EvMan().Send(cuiToolBar::EvRefresh);
    EXPECT_TRUE(port.entries[port.order[2]].check && port.entries[port.order[2]].pressed);
    EXPECT_FALSE(port.entries[port.order[0]].enabled);
    EXPECT_TRUE(port.entries[port.order[4]].enabled);

    logic.calls.clear();
    // Clicks through the events interface the toolbar registered, just as the real port would
    // report a click.
    port.events_->ToolButtonClicked(port.order[4]);
    ASSERT_FALSE(logic.calls.empty());
    EXPECT_EQ(logic.calls[0].logic, logicOf("CL_Menu_File_Exit"));
    EXPECT_EQ(logic.calls[0].command, 13);
}

TEST(Tree, NodesCallsAndMarksCarriedToTheNearestCollapsedAncestor)
{
    testsupport::ScopedTexts texts;
    Events events;
    FakeTree view;
    cuiTree tree(view, nullptr, "GI_Tree_Main");
    tree.Build();
    // Forty-seven nodes, with the root expanded and Memory CH (node 1) collapsed after building.
    ASSERT_EQ(tree.NodeCount(), 47);
    EXPECT_TRUE(view.nodes[0].expanded);
    EXPECT_FALSE(view.nodes[1].expanded);
    EXPECT_EQ(view.overlayImages[cuiTree::kErrorOverlay], 5);
    EXPECT_EQ(view.overlayImages[cuiTree::kWarningOverlay], 4);

    const std::string hundred = "[St_ColCut]GI_Sheet_MemoryCH,0,100";
    int32_t node = tree.FindNodeByCall(hundred);
    ASSERT_EQ(view.nodes[size_t(node)].caption, "100 - 199\t\t\t\t");
    // Memory CH and its "All" child share the call GI_Sheet_TreeTop; the search returns the lower
    // handle, 1.
    EXPECT_EQ(tree.FindNodeByCall("GI_Sheet_TreeTop"), 1) << "the first of the nodes sharing a call";
    // Calls are matched as whole strings, so the bare sheet name without its bracketed style and
    // arguments finds nothing.
    EXPECT_EQ(tree.FindNodeByCall("GI_Sheet_MemoryCH"), cmcTreePort::kNoNode);

    // "All" and "Memory CH" are collapsed: the mark shows on Memory CH, the nearest visible node.
    EXPECT_EQ(tree.MarkNodes(0, {hundred}, cuiTree::kErrorOverlay), 1);
    EXPECT_EQ(tree.Overlay(node), cuiTree::kErrorOverlay);
    EXPECT_EQ(tree.Overlay(1), cuiTree::kErrorOverlay);
    EXPECT_EQ(tree.Overlay(0), cmcTreePort::kNoOverlay) << "the root is expanded";
    tree.ClearMarks(0);
    // Writes the fake's flags directly; the tree reads them back through Expanded. With Memory CH
    // and All open, the hundred node is visible and shows its own mark.
    view.nodes[1].expanded = view.nodes[2].expanded = true;
    tree.MarkNodes(0, {hundred}, cuiTree::kWarningOverlay);
    EXPECT_EQ(tree.Overlay(1), cmcTreePort::kNoOverlay);
    EXPECT_EQ(view.nodes[size_t(node)].overlay, cuiTree::kWarningOverlay);

    // 26 selects a call's node, 25 answers its caption, 43 renames a bank by its item number.
    EvMan().Send(cuiTree::EvSelectCall, hundred);
    EXPECT_EQ(view.selected, node);
    // The answer holds the caption bytes followed by a terminating zero, so the data can be read
    // as a C string.
    const cmcEvAns* answer = EvMan().Ask(cuiTree::EvSelectedCaption);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(answer->data.data())), "100 - 199\t\t\t\t");
    EXPECT_EQ(answer->data.back(), 0);
    EvMan().Queue(cuiTree::EvItemCaption, 0, 4, "B: DX");
    // A queued event is only delivered when the queue runs; the 4 picks the bank node whose call
    // ends in ",4".
    EvMan().RunQueue();
    EXPECT_EQ(view.nodes[size_t(tree.FindNodeByCall("[St_CCBank]GI_Sheet_BankCH,4"))].caption, "B: DX");
}
