#pragma once

// The named statements of the sales department's figures (the stock-sales reports, the receipts
// and bill lists, the custom spreadsheet reports, the order statistics, the sales query, the gross
// profit and the plan report) and the small helpers their forms share.

#include "platform/data/namedstatements.h"
#include "platform/data/params.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class QBoxLayout;
class QLineEdit;
class QObject;
class QWidget;

namespace tarvik {

class ClientDataSet;
class DBDateEdit;
class Field;

const StatementSet& FigureStatements();
inline QString FigureSql(const char* name) {
    return FigureStatements().text(name);
}

// A dataset a form holds itself, on the main connection under the provider's name.
ClientDataSet* FigureDataSet(QObject* owner, const char* name, const char* provider);

// The trimmed, non-empty values of a statement's first column, each once, in the order returned.
QStringList FigureValues(const QString& sql, const Params& params = {});

// Shows an eight-digit day "yyyymmdd" as "yyyy/mm/dd" (the edit mask "!9999/99/99;0;_"), a
// fourteen-digit time as "yyyy/mm/dd hh:mm:ss" and a month "yyyymm" as "yyyy/mm"; other texts as
// they are.
QString MaskedDateText(const QString& digits);
void ShowThroughDateMask(Field* field);

// The caption, the first day, "至" and the last day added to a row of a panel; the pickers take the
// names given.
void AddDateRange(QWidget* owner, QBoxLayout* row, const char* caption, DBDateEdit** from, const char* fromName,
                  DBDateEdit** to, const char* toName);

// Letters typed into the edit turn to capitals.
void TypeInCapitals(QLineEdit* edit);

// Where the program keeps its spreadsheet templates: "excel/" + name beside the program.
QString ExcelTemplatePath(const QString& name);
// A file on the operator's desktop (DesktopDir).
QString DesktopFile(const QString& name);

} // namespace tarvik
