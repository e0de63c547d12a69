#pragma once

// A logged-in operator's main window on the in-process server: the test's own form registry with
// the real navigation picture, the window shown with the picture open, and what it holds.

#include "core/czlc.h"
#include "core/dispatch.h"
#include "core/mainf.h"
#include "loginfixture.h"

namespace tarvik::testing {

class MainWindowFixture : public LoginFixture {
  protected:
    void SetUp() override {
        LoginFixture::SetUp();
        SetFormRegistry(&registry_);
        registry_.add("Tczlcf", [] { return new Tczlcf; });
    }
    void TearDown() override {
        if (frame_) {
            frame_->UpgradeStarted = "1"; // closes without the closing question
            delete frame_;
            frame_ = nullptr;
        }
        SetFormRegistry(nullptr);
        LoginFixture::TearDown();
    }
    // Logs the operator in at dealer D001 and shows the main window with its navigation picture.
    Tmainf& shown(const QString& op = QStringLiteral("管理员"), const QString& branch = QString()) {
        login("D001", branch, op, kPassword);
        EXPECT_TRUE(form_->LoggedIn);
        frame_ = new Tmainf;
        OpenNavigationPicture(*frame_);
        frame_->show();
        return *frame_;
    }
    // The classes of the open work forms, in creation order.
    QStringList openClasses() const {
        QStringList out;
        for (WorkForm* f : frame_->workForms())
            out << FormClassName(f);
        return out;
    }

    FormRegistry registry_;
    Tmainf* frame_ = nullptr;
};

} // namespace tarvik::testing
