#pragma once
// A contract's decoration picked as the operator picks it where the dealer takes decoration out of
// the parts stock (the demo's parameter ZHCL): the editor's 装潢 增加 opens the stock picker as a
// window of its own, 检索 lists the parts, a double-click on one opens the line editor, 确定 takes it.
#include "contracts/xshtxj.h"
#include "decorations/zhclkcgl.h"
#include "platform/testing/ui/scripteddialogs.h"
#include "platform/ui/datagrid.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <gtest/gtest.h>

namespace tarvik::testing {

// 装潢 增加 of the contract editor; answers the picker's window, or null when none opened.
inline Tzhclkcglf* openDecorationPicker(Txshtxjf& editor) {
    editor.cxButton3->click();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<Tzhclkcglf*>(w); p && p->isVisible()) return p;
    return nullptr;
}

// 检索 in the picker, the part (its code) double-clicked in the grid and 确定 pressed in the line
// editor that opens; answers the line editor's result (-1 while 确定 leaves it open).
inline int pickAndConfirmDecoration(Tzhclkcglf& picker, ScriptedDialogs& dialogs, const QString& part) {
    picker.SearchClick();
    ClientDataSet* rows = picker.kcgl_kc_cds;
    EXPECT_TRUE(rows->Locate(QStringLiteral("clh"), part)) << qPrintable(part);
    int result = -1;
    dialogs.expectModal(QStringLiteral("xszsbjf"), [&result](QDialog& d) {
        d.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        result = d.isVisible() ? -1 : d.result();
    });
    emit picker.grid->rowDoubleClicked(rows->RecNo() - 1);
    EXPECT_EQ(dialogs.pending(), 0);
    return result;
}

} // namespace tarvik::testing
