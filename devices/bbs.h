#pragma once

// The forum "BBS": the discussion forum of the main server's web site in a work form, with
// 后退, 前进 and 刷新. Opened by BBS (after the operator's forum session is recorded), which hands it
// the forum address.

#include "core/dispatch.h"
#include "platform/ui/workforms.h"

class QToolButton;

namespace tarvik {

class WebBrowser;

class Tbbsf : public WorkForm, public DispatchTarget {
    Q_OBJECT
  public:
    explicit Tbbsf(QWidget* parent = nullptr);

    QToolButton *search_spbtn, *new_spbtn, *open_spbtn, *close_spbtn; // 后退, 前进, 刷新, 关闭
    WebBrowser* WebBrowser1;

    void DispatchArgument(const QString& functionCode, const QString& argument) override;
    void back();
    void forward();
};

} // namespace tarvik
