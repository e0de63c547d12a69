#pragma once

// The about box (function code "GY") and the supplier's contact data that it and the contact
// form show. The contact data are installation settings: "configure.ini" section "supplier"
// (keys "name", "address", "tel", "fax", "qq", "email", "web"); missing keys show empty.

#include <QDialog>
#include <QLabel>

namespace tarvik {

struct SupplierContact {
    QString name, address, tel, fax, qq, email, web;
};
SupplierContact LoadSupplierContact();

// A label that opens a link when clicked and shows that it is one while the pointer is over it:
// underlined (contact form) or blue (about box).
class LinkLabel : public QLabel {
    Q_OBJECT
  public:
    enum class HoverStyle { Underline, Blue };
    LinkLabel(const QString& text, HoverStyle style, QWidget* parent = nullptr);
    QString target;  // URL opened by a click ("mailto:..." for the e-mail address)
    QString refused; // told by a click instead, when the address was refused
    void click();

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    HoverStyle style_;
};

// "mailto:" + address; a web address without a scheme gets "http://".
QString MailUrl(const QString& address);
QString WebUrl(const QString& address);

class Taboutf : public QDialog {
    Q_OBJECT
  public:
    explicit Taboutf(QWidget* parent = nullptr);

    QLabel* title_lb;   // SystemTitle
    QLabel* version_lb; // LatestVersion
    QLabel* dbversion_lb;
    LinkLabel* web_lb;
    LinkLabel* email_lb;

    void OkClick(); // "确定"

  protected:
    void showEvent(QShowEvent* event) override;
};

// Shows the about box non-modally, centred on the main window; it frees itself when closed.
Taboutf* ShowAboutBox(QWidget* mainWindow);

} // namespace tarvik
