#pragma once

// What the print centre's documents share: the texts, amounts and date parts of the contract on
// which `cds_xsht` stands and of the dealer row `cds_dwgk`; a word-processor document filled from
// a template in the folder "excel" beside the program and saved on the desktop as
// "title(customer).docx", then opened through the desktop; and a report document: a fresh report
// host with its template from the folder "report", freed with its preview.

#include <QString>
#include <memory>

class QWidget;

namespace tarvik {

class DocxTemplate;
class Treportf;

namespace printdoc {

// The mark of a ticked box on a report.
inline QString Tick() {
    return QStringLiteral("√");
}

// The trimmed text of a contract column ("" when the column is missing).
QString Contract(const char* field);
// A contract amount: 0 when empty or not a number.
double ContractAmount(const char* field);
// The trimmed text of a column of the dealer row ("" when it is not read).
QString Dealer(const char* field);
// A number in general format: up to 15 significant digits, no trailing zeros ("380.5", "0").
QString GeneralNumber(double value);
// Parts of a "yyyymmdd" date or "hhmmss" time: 'y' characters 1-4, 'm' 5-6, 'd' 7-8, 'h' 1-2;
// whatever stands there for text of another form.
QString DatePart(const QString& text, char part);
// "yyyy-mm-dd" from characters 1-4, 5-6 and 7-8 ("--" for an empty date).
QString DashedDate(const QString& text);

// Whether `cds_xsht` is open and holds a row (the documents do nothing otherwise).
bool ContractReady();
// Whether the contract is confirmed (status "1" or later); otherwise tells
// "该销售合同还未确认,不能打印." and answers false.
bool ContractConfirmed();
// An information box that there is nothing to print.
void TellNothing(const QString& text);

// A document template of the folder "excel" beside the program ("excel/name.docx" -> full path).
QString TemplateFile(const QString& relative);
// Tells "未找到模板文件,请联系管理员!" (error box, OK) when the file is missing; answers whether it exists.
bool TemplateFound(const QString& file);

class WordDocument {
  public:
    WordDocument();
    ~WordDocument();
    // Opens the template (a path under the program's folder, "excel/..."); false after the message
    // when it is missing or cannot be read.
    bool open(const QString& relativeTemplate);
    DocxTemplate& doc() { return *doc_; }

    // "<#name>" := value.
    void set(const QString& name, const QString& value);
    // "<#placeholder>" := the trimmed contract column (the placeholder's own name when no field).
    void contract(const char* placeholder, const char* field = nullptr);
    void dealer(const char* placeholder, const char* field);
    // "<#name-y>", "<#name-m>", "<#name-d>" := the date parts of the contract column.
    void dateParts(const char* name, const char* field = nullptr);

    // Saves on the desktop as title + "(" + customer + ").docx" (an earlier file of that name is
    // replaced) and opens it through the desktop; false after the message when it was not written.
    bool saveAndShow(const QString& title);

  private:
    std::unique_ptr<DocxTemplate> doc_;
};

class ReportDocument {
  public:
    ReportDocument();
    ~ReportDocument(); // frees a host that was not shown
    // A new report host with the template ("\report\name.rmf") in its report component, or in its
    // grid report component; false (after the host's message) when it could not be read.
    bool open(const QString& templateName, bool grid = false);
    Treportf* host() const { return host_.get(); }
    void set(const QString& name, const QString& value);
    // The dealer variables: "jxsmc", "dwdz", "dwdh", "dwcz", "dwyb", "khh", "zh".
    void setDealerVariables();
    // Hides a band by name (no band of that name: nothing).
    void hideBand(const QString& name);
    // Shows the preview; the host is freed with it.
    QWidget* show();

  private:
    std::unique_ptr<Treportf> host_;
    bool grid_ = false;
};

} // namespace printdoc
} // namespace tarvik
