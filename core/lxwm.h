#pragma once

// The contact form "联系我们", opened modally from the login form.

#include <QDialog>

namespace tarvik {

class LinkLabel;

class Tlxwm_f : public QDialog {
    Q_OBJECT
  public:
    explicit Tlxwm_f(QWidget* parent = nullptr);

    LinkLabel* email_lb;
    LinkLabel* web_lb;
};

} // namespace tarvik
