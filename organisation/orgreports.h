#pragma once

// What the dealer's report lists and editors share: their empty and refreshed lists, the work and
// order numbers drawn on the server, the date and month boxes of their query panels, an editor's
// tool bar, the delete with its question and messages, and the attachment of a report, uploaded by
// FTP under a name no other upload took and removed again when the report is not saved after all.

#include "platform/data/params.h"
#include "platform/ui/listform.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>

class QDateEdit;
class QLineEdit;
class QToolBar;
class QWidget;

namespace tarvik {

class ClientDataSet;
class DocumentForm;
class MaskEdit;

// A new report at the end of the list: the dataset opened empty with the named statement when it is
// closed (the report is then appended to nothing; an open list keeps its rows), the values set.
void AppendReport(ClientDataSet* ds, const char* emptyStatement,
                  const QVector<QPair<const char*, QString>>& values);
// Searches the list form again (list: the form or one of its editors' parent; else the dataset is read
// again with its statement), unless the list was opened empty: then the rows entered since stay as they
// were saved.
void RefreshReportList(ClientDataSet* ds, const char* emptyStatement, QWidget* list);

// "exec sp_getzyh": the prefix (cut to "yyyymm" by the server) and four digits, reserved on the server.
QString DrawWorkNumber(const QString& kind, const QString& prefix);
// "exec sp_getddh": "yymm" and five digits of the dealer, reserved on the server.
QString DrawOrderNumber(const QString& kind, const QString& yymm);
// A new report's work number (DrawWorkNumber of kind for the server date) into numberField, and
// the status "1".
void NumberNewReport(ClientDataSet* ds, const char* numberField, const QString& kind);

// The first statement column of a named report statement, trimmed, in the server's order (through a
// private query, so that no shared dataset moves).
QStringList ReportColumn(const char* statement, const Params& params = {});

// A date picker of a query panel ("yyyy-MM-dd" shown), its value as "yyyymmdd".
QDateEdit* NewDatePicker(const char* name);
QString PickedDate(const QDateEdit* picker);
// Sets the pickers to the first day of the server date's month and to the server date.
void SetMonthSoFar(QDateEdit* from, QDateEdit* to);
// A month box with the mask "9999/99"; its text without the separator, trimmed ("yyyymm", "" empty).
MaskEdit* NewMonthEdit(const char* name);
QString MonthText(const MaskEdit* edit);

// Later fields of an editor go into a grid of their own below the others, perRow to a row.
void FieldSection(DocumentForm* form, int perRow);

// A tool bar above an editor's fields.
QToolBar* EditorToolBar(DocumentForm* form);

// Asks the question (caption "提示", Yes/No); on Yes deletes the current row and applies it: the
// failure or the success message, and after a success the list is read again. Answers whether the
// row went.
bool DeleteCurrentReport(ClientDataSet* ds, const QString& question, const QString& failed,
                         const QString& done, const char* emptyStatement, ListForm* list);

// The tool bar of a report list in its order: "检索", "关闭", "新建", "打开", "删除", each but
// "关闭" checking the right rightPrefix + "01" … "04" (none when the prefix is empty).
struct ReportListActions {
    FormAction *search, *close, *create, *open, *remove;
};
ReportListActions AddReportListActions(ListForm* list, const QString& rightPrefix,
                                       std::function<void()> create, std::function<void()> open,
                                       std::function<void()> remove);

// A list of the dealer's reports over a date range of two pickers (captioned rangeCaption and "至",
// set on showing to the month so far): the named statement takes :jxsh, :from and :to.
class DatedReportList : public ListForm {
    Q_OBJECT
  public:
    DatedReportList(const ListFormSetup& setup, const QString& rangeCaption, const char* searchStatement);

    QDateEdit *FromDate, *ToDate;

  protected:
    QueryBuilder buildQuery() override;
    void firstShown() override;

  private:
    const char* search_;
};

// The "附件" of a report editor: a read-only box with the file and the choose button beside it.
class ReportAttachment : public QObject {
    Q_OBJECT
  public:
    // tag: the kind prefix of the stored names ("WGJB"); failedText: the message of a failed upload.
    ReportAttachment(DocumentForm* form, QString tag, QString failedText);

    QLineEdit* box() const { return box_; }
    QWidget* row() const { return row_; }

    // The open dialog; an edited report that has an attachment asks "要重新上传附件吗？" first.
    void choose();
    // When the box names a file (and not the stored attachment `stored`): the file must exist, then
    // it is stored by FTP (active mode, 5 s) under the base folder, the tag, the server's date and
    // time and its extension, a name no file has yet, and the name goes into the row's `url`.
    // Answers false after telling the operator (nothing uploaded, the row unchanged).
    bool upload(ClientDataSet* ds, const QString& stored = QString());
    // The report was not saved after upload(): the file uploaded for it is removed from the server
    // again and the row's url set back.
    void withdraw(ClientDataSet* ds);
    // The report was saved: the file uploaded for it belongs to it.
    void keep() { uploaded_.clear(); }
    QString uploaded() const { return uploaded_; }

  private:
    DocumentForm* form_;
    QWidget* row_;
    QLineEdit* box_;
    QString tag_, failedText_;
    QString uploaded_, previousUrl_;
};

} // namespace tarvik
