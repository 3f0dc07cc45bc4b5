// Times the list commands on a full memory sheet (channels 0-99 all in use) in the real main
// window, each with the redraw it causes: Paste over all 100 rows, Insert, Delete, and the Undo
// of each. Each time is printed as a ratio to building and painting the same sheet once, timed
// in the same run; an edit should never cost more than drawing the sheet afresh (ratio 1.0). Each
// time is the best of several runs, as other programs on the machine only ever add to it.
//
// Usage: pelrun-edit-bench [--runs N]   (offscreen unless QT_QPA_PLATFORM says otherwise)
#include "app/MainForm.h"
#include "base/Environ.h"
#include "base/cmcEvMan.h"
#include "base/indEnviron.h"
#include "cells/LogicIds.h"
#include "cells/datCh.h"
#include "cells/indActiveCell.h"
#include "markup/cuiSheet.h"
#include "platform/MessageBox.h"
#include "shell/indMain.h"
#include "text/cmcGTex.h"
#include "ui/cuiGrid.h"
#include "ui/cuiSheetPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

const std::string kSheet = "[St_ColCut]GI_Sheet_MemoryCH,0,0";

// The best of the runs: what the work itself costs when nothing else wants the processor.
double bestMs(const std::vector<double>& samples) { return *std::min_element(samples.begin(), samples.end()); }

class Bench {
public:
    explicit Bench(int runs) : runs_(runs)
    {
        environ_ = std::make_unique<indEnviron>("Ferx Pelrun Edit Bench", "", std::vector<std::string>{},
                                                [] { return indEnviron::ScreenSize{1280, 800}; });
        SetEnviron(environ_.get());
        environ_->Destination = 1;
        main_ = std::make_unique<indMain>();
        SetMain(main_.get());
        InstallProgramActiveCell(*environ_);
        form_ = std::make_unique<MainForm>(*environ_, main_.get());
        form_->resize(1200, 800);
        form_->show();
        QApplication::processEvents();
        fill();
    }
    ~Bench()
    {
        form_.reset();
        SetMain(nullptr);
        main_.reset();
        environ_->ValidMarker = 0; // nothing of the bench goes into the settings
        SetEnviron(nullptr);
    }

    void run()
    {
        const double build = time([&] {
            main_->ShowSheet(kSheet);
            paint();
        });
        std::printf("build and paint the sheet once: %.3f ms (the 1.0 of the ratios below)\n", build);
        std::printf("  painting alone: %.3f ms\n", time([&] { paint(); }));
        std::printf("  building alone: %.3f ms\n", time([&] { main_->ShowSheet(kSheet); }));

        // A record to paste, and all 100 rows selected.
        main_->ShowSheet(kSheet);
        sheet().SelectCell(firstColumn(), rowOfArgument(0));
        sheet().PopupChosen(logic::CL_PMenu_Copy);
        selectAllRows();
        report("Paste over 100 rows", build, logic::CL_PMenu_Paste);

        main_->ShowSheet(kSheet);
        sheet().SelectCell(firstColumn(), rowOfArgument(50));
        report("Insert", build, logic::CL_PMenu_Insert);
        report("Delete", build, logic::CL_PMenu_Delete);
    }

private:
    void fill()
    {
        cmcEeprom& image = main_->CurrentImage();
        for (int i = 0; i < 100; ++i) {
            datCh r(image, environ_->Destination);
            r.Load(datCh::KindChannel, i);
            r.SetInUse(true);
            r.Frequency = 144000000 + uint32_t(i) * 12500;
            r.FmStep = 8;
            r.Name = {'C', 'H', uint8_t('0' + i / 10), uint8_t('0' + i % 10), ' ', ' ', ' ', ' '};
            r.Store(datCh::KindChannel, i);
        }
        main_->MarkSaved();
        main_->ResetHistory();
    }

    cuiSheet& sheet() { return *main_->CurrentSheet(); }
    // Paints the sheet's grid as it stands (the whole of it, as every command here redraws all
    // rows), whether or not the platform shows windows.
    void paint() { (void)grid().viewport()->grab(); }
    cuiGrid& grid() { return *form_->SheetPanel()->Grid(); }
    int32_t firstColumn()
    {
        for (int32_t c = 0; c < sheet().ColCount(); ++c)
            if (sheet().CellAt(c, sheet().RowCount() - 1).logic == logic::CL_Mch_Freq)
                return c;
        return 0;
    }
    int32_t rowOfArgument(int32_t argument)
    {
        const int32_t c = firstColumn();
        for (int32_t r = 0; r < sheet().RowCount(); ++r)
            if (sheet().CellAt(c, r).logic == logic::CL_Mch_Freq && sheet().CellAt(c, r).argument == argument)
                return r;
        return 0;
    }
    void selectAllRows()
    {
        const int32_t c = firstColumn();
        sheet().SelectCell(c, rowOfArgument(0));
        sheet().KeyDown(keys::kPageDown, keys::kShift);
        for (int i = 0; i < 10; ++i)
            sheet().KeyDown(keys::kPageDown, keys::kShift);
    }

    double time(const std::function<void()>& action)
    {
        std::vector<double> samples;
        for (int i = 0; i < runs_; ++i) {
            QElapsedTimer timer;
            timer.start();
            action();
            samples.push_back(double(timer.nsecsElapsed()) / 1e6);
            QApplication::processEvents();
        }
        return bestMs(samples);
    }

    // The command, then its Undo, each timed with its redraw, in turns.
    void report(const char* what, double build, int32_t command)
    {
        std::vector<double> doing, undoing;
        for (int i = 0; i < runs_; ++i) {
            QElapsedTimer timer;
            timer.start();
            sheet().PopupChosen(command);
            paint();
            doing.push_back(double(timer.nsecsElapsed()) / 1e6);
            QApplication::processEvents();
            timer.restart();
            main_->Undo();
            paint();
            undoing.push_back(double(timer.nsecsElapsed()) / 1e6);
            QApplication::processEvents();
        }
        const double done = bestMs(doing), undone = bestMs(undoing);
        std::printf("%-20s %8.3f ms  ratio %.2f   its Undo %8.3f ms  ratio %.2f\n", what, done, done / build, undone,
                    undone / build);
    }

    int runs_;
    std::unique_ptr<indEnviron> environ_;
    std::unique_ptr<indMain> main_;
    std::unique_ptr<MainForm> form_;
};

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The bench's settings live and die in a folder of their own.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    int runs = 15;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
    QApplication app(argc, argv);
    cmcGTex texts;
    cmcHelpGTex help;
    SetGTex(&texts);
    SetHelpGTex(&help);
    cmcEvMan events;
    SetEvMan(&events);
    // The questions of Insert and Delete are answered OK.
    platform::setMessageHandler([](const platform::MessageRequest&) { return platform::Answer::Ok; });
    {
        Bench bench(runs);
        bench.run();
    }
    SetEvMan(nullptr);
    SetHelpGTex(nullptr);
    SetGTex(nullptr);
    return 0;
}
