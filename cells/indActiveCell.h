#pragma once

#include "cells/FieldRules.h"
#include "cells/ValueEditors.h"
#include "cells/datCh.h"
#include "markup/cmcCellHandler.h"
#include "markup/cmcEditorWindow.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class cmcFCache;
class cmcMainOps;
class indEnviron;
class cmcCellObj;

// The one cell logic behind every bound cell, menu item, toolbar button and tree entry: it
// gives a binding (category, cell-logic identifier, argument) its text, marks and menu state,
// and turns commands on it into edits of the document image. It keeps nothing between calls:
// each call resolves the row's channel record from the image, acts and drops it. The document,
// the commands and the clipboard are the main window's (cmcMainOps); the settings, when given,
// supply the menu choices and, until the clone information holds it, the destination.
//
// Per call (Dispatch): resolve the row's record, translate a popup command into its key, run
// a row command, apply the blank-row rule (a key on an empty row goes to its frequency cell, or
// to the Select CH cell of an empty bank slot; the other cells show nothing), run the cell's
// own step, then set the marks and report the change flags.
class indActiveCell final : public cmcCellHandler {
public:
    // Keys and row commands as the cell logic numbers them.
    enum Key : int32_t {
        KeyEnter = 13,
        KeyDoubleClick = 256,
        KeyDelete = 0x2E00,
        KeyInsert = 0x2D00,
        RowCopy = 0x10001,
        RowPaste = 0x10003,
        RowUp = 0x10005,
        RowDown = 0x10006,
    };
    // Change flags handed to the sheet's redraw callback (they are its mask bits).
    enum Change : int32_t { ChangeAlways = 1, ChangeRow = 8, ChangeSwapped = 16, ChangeAll = 32 };
    // Colour codes: a tuning-step cell; an option that would make its cell an error.
    enum ColourCode : uint8_t { ColourNone = 0, ColourStep = 2, ColourErrorOption = 3 };

    static constexpr uint32_t kLightGrey = 0x00C0C0C0;
    static constexpr uint32_t kOlive = 0x00008080;
    static constexpr uint32_t kPillarGrey = 0x00808080;

    struct Services {
        cmcMainOps* ops = nullptr;       // null: the installed MainOps()
        const indEnviron* settings = nullptr; // null: no menu choices are ticked
        // null: the settings' destination, or none (16) without settings.
        std::function<DestinationState()> destination;
        cmcFCache* cache = nullptr; // null: the program's FCache()
        // The file name of a voice track slot; empty until voice memory loads or saves one.
        std::function<std::string(int track)> trackName;
        // The comment of the receiver information read before cloning; empty until one was read.
        std::function<std::string()> receiverComment;
    };

    explicit indActiveCell(Services services);
    int Dispatch(clsSheetCellId& id, int mode) override;


    // The record kind of a category: 0 for no record, 2 for a bank row (resolved through the
    // bank link index), -1 for a value outside the list (after the stop-icon message).
    [[nodiscard]] static int KindOfCategory(int32_t category);

    // The name a name cell paints, for text renderings of a sheet: the name bytes and their
    // field length; nothing for other cells and for rows without a channel.
    struct PaintedName {
        std::array<uint8_t, 8> bytes{};
        size_t length = 0;
    };
    [[nodiscard]] std::optional<PaintedName> NameOf(const clsSheetCellId& id);

    [[nodiscard]] DestinationState Destination() const;

    // The value rules without a window: takes text for the cell with this binding as if typed
    // into its in-place editor, stores it through the cell logic and returns None, or returns
    // why the text was refused (and the document is unchanged). Selection cells without typing
    // take an option by its whole label; name cells take the Character Editor's text.
    EditRefusal StoreText(const cmcCellObj& cell, const std::string& parameters, const std::string& text);

private:
    struct Row;
    struct Call;
    [[nodiscard]] cmcMainOps& ops() const;
    [[nodiscard]] cmcFCache& cache() const;
    Row resolve(int32_t category, int32_t argument, const std::string& parameters);
    void rowCommand(Call& call, bool clear, const std::string& parameters);
    void perCell(Call& call, int32_t logic);
    void channelField(Call& call, int32_t logic);
    void editChannelField(Call& call, int32_t logic);
    void linkSlot(Call& call, int64_t channel);
    void commonSetting(Call& call, int32_t logic);
    void editCommonSetting(Call& call, int32_t logic);
    void bankName(Call& call);
    // Hands an editor's outcome to the call (result, in-place editor, window, refusal); true when
    // the value changed.
    bool take(Call& call, const EditOutcome& outcome, cmcEditorWindowRequest window = {});
    [[nodiscard]] EditOutcome select(Call& call, const std::string& sheet, SelectionList::Typing typing,
                                     uint32_t value);
    void menuItem(Call& call, int32_t logic);
    void popupItem(Call& call, int32_t logic);
    void optionMarking(Call& call);
    [[nodiscard]] std::string label(const std::string& sheet, int32_t value);

    Services services_;
};

// Makes indActiveCell the cell logic of every sheet built from now on.
void InstallActiveCell(indActiveCell::Services services);
// As the desktop program runs it: the installed main window, the program's settings and, when
// given, the comment of the receiver information read last and the file names of the voice tracks.
void InstallProgramActiveCell(const indEnviron& settings, std::function<std::string()> receiverComment = {},
                              std::function<std::string(int track)> trackName = {});

// The text of a refusal, from "GI_AppMess_Edit_Refused"; empty for None.
[[nodiscard]] std::string EditRefusalText(EditRefusal refusal);

// A channel record as the clipboard holds it: 108 bytes, the record's fields from the kind
// onwards as 32-bit little-endian numbers (kind and index first, then flags .. train tone) and
// the name, zero-filled to the end.
inline constexpr size_t kClipboardRecordSize = 108;
[[nodiscard]] std::array<uint8_t, kClipboardRecordSize> PackRecord(const datCh& record);
// Fills the record's fields from flags onwards; kind, index and binding stay.
void UnpackRecord(const uint8_t* bytes, datCh& record);
