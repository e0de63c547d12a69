#pragma once

// Prospects brought in without the editor, from the prospect list's tool bar: the import template,
// the workbook imports (a generic layout, and the layouts of a few brands' own systems), the
// clipboard intake of one brand and the referrals of the dealer's micro web site. A workbook goes
// in whole or not at all: its rows are written in one server transaction, and the status column
// of the workbook tells the operator the outcome of each row.

#include <QString>
#include <QStringList>

class QWidget;

namespace tarvik {

// The 18 titles of the generic layout, in column order (A to R).
QStringList ProspectTemplateTitles();

// Writes "潜在客户模板.xls" into desktopDir and tells the operator; answers the path (empty when
// it could not be written).
QString WriteProspectTemplate(const QString& desktopDir);

// "导入": asks for the workbook and imports it with the layout of the dealer's brand. busyArea
// shows the progress texts.
void ImportProspects(QWidget* busyArea);
// The import of one workbook, without asking for it. Answers the rows written (0 when the import
// wrote nothing).
int ImportProspectWorkbook(const QString& path, QWidget* busyArea = nullptr);

// "接收数据": the rows the operator copied from the brand's own system (tab-separated text, a
// title row first).
void ReceiveClipboardProspects(QWidget* busyArea);
int ReceiveProspectText(const QString& text, QWidget* busyArea = nullptr);

// "微信": the referred customers of the after-sales station that no prospect was made of yet.
void FetchReferrals();

} // namespace tarvik
