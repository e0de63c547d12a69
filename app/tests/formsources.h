#pragma once

// The sources of the forms read as data, for the checks that no writing action escapes its rights:
// the rights the forms check in their handlers (CheckCzyQx, RunAction) and in the declarations of
// their actions, with the caption of the button or menu that runs them where the sources tell it; and
// the form classes of the sources.

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

namespace tarvik::testing {

// A right code a form's source checks, written as a literal.
struct SourceRightCheck {
    QString right;   // in capitals
    QString caption; // of the button or menu that runs the check; empty when the sources do not tell
    QString unit;    // the source file, under the source root
    int line = 0;
    QString where() const { return unit + QLatin1Char(':') + QString::number(line); }
};

// The literal right codes the forms' units check: CheckCzyQx("…"), an action's .rightCode = "…", and a
// right code handed to a call beside the caption of what it makes (action("新建", "B090202", …)).
QVector<SourceRightCheck> SourceRightChecks();

// The calls of CheckCzyQx and RunAction in the forms' units whose right code is computed rather than
// written out, counted by unit.
QHash<QString, int> ComputedRightChecks();

// The right checks of the forms' sources whose code is computed, by unit: how many calls there are,
// and the rights they check with the captions of their actions, or why the check has them already
// (kept beside the checks of the write rights, formwriterights_test.cpp).
struct ComputedChecks {
    const char* unit;
    int calls;
    const char* why;
    QVector<QPair<QString, QString>> rights; // right, caption
};
const QVector<ComputedChecks>& ComputedChecksOfTheSources();

// Every class of the forms' headers derived (directly or through bases of its own) from one of the
// form layer's base classes (WorkForm, EntryForm, ListDialog), with its header.
QHash<QString, QString> FormClassesInSources();
// The classes of the forms' headers some other class derives from.
QStringList BaseClassesInSources();
// The units of the forms' folders that make an object of the class (new, a local, make_unique).
QStringList UnitsMaking(const QString& className);

// A form class named by a literal in the forms' units (a form opened by its name), a registration
// and a form's naming of itself (setObjectName) left out.
struct NamedForm {
    QString className;
    QString where; // unit:line
};
QVector<NamedForm> FormsNamedInSources();

} // namespace tarvik::testing
