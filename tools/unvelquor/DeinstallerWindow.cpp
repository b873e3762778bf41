#include "DeinstallerWindow.h"

#include "Deinstaller.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>

#include <string>
#include <vector>

namespace
{

constexpr int kWidth = 560;
constexpr int kHeight = 400;
constexpr int kMargin = 10;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 28;

} // namespace

DeinstallerWindow::DeinstallerWindow(Deinstaller& deinstaller) : fDeinstaller(deinstaller)
{
    const std::string title = "Remove " + fDeinstaller.ProductName();
    fWindow = new Fl_Window(kWidth, kHeight);
    fWindow->copy_label(title.c_str());
    auto* list = new Fl_Hold_Browser(kMargin, kMargin, kWidth - 2 * kMargin,
                                     kHeight - 3 * kMargin - 2 * kButtonHeight);
    for (const std::string& path : fDeinstaller.RemoveList())
        list->add(("Remove: " + path).c_str());
    for (const std::string& path : fDeinstaller.KeepList())
        list->add(("Keep (changed since): " + path).c_str());
    for (const Deinstaller::Restore& restore : fDeinstaller.RestoreList())
        list->add(("Restore: " + restore.original).c_str());
    const int statusTop = kHeight - 2 * kMargin - 2 * kButtonHeight + kMargin;
    fStatus = new Fl_Box(kMargin, statusTop, kWidth - 2 * kMargin, kButtonHeight);
    fStatus->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    fStatus->copy_label("Ready to remove.");
    const int buttonTop = kHeight - kMargin - kButtonHeight;
    fCancel = new Fl_Button(kWidth - 2 * (kMargin + kButtonWidth), buttonTop, kButtonWidth,
                            kButtonHeight, "Cancel");
    fCancel->callback([](Fl_Widget*, void* data) { _CancelClicked(data); }, this);
    fRemove = new Fl_Button(kWidth - kMargin - kButtonWidth, buttonTop, kButtonWidth, kButtonHeight,
                            "Remove");
    fRemove->callback([](Fl_Widget*, void* data) { _RemoveClicked(data); }, this);
    fWindow->end();
    fWindow->resizable(list);
}

DeinstallerWindow::~DeinstallerWindow()
{
    delete fWindow;
}

int DeinstallerWindow::Go()
{
    fWindow->show();
    while (fWindow->shown())
        Fl::wait();
    return fResult;
}

void DeinstallerWindow::_RemoveClicked(void* data)
{
    static_cast<DeinstallerWindow*>(data)->_Remove();
}

void DeinstallerWindow::_CancelClicked(void* data)
{
    static_cast<DeinstallerWindow*>(data)->fWindow->hide();
}

void DeinstallerWindow::_Remove()
{
    fRemove->deactivate();
    fCancel->deactivate();
    std::vector<bool> restore;
    for (const Deinstaller::Restore& entry : fDeinstaller.RestoreList()) {
        const std::string question = "Put back the earlier \"" + entry.original + "\"?";
        restore.push_back(fl_choice("%s", "Leave It", "Put Back", nullptr, question.c_str()) == 1);
    }
    fStatus->copy_label("Removing...");
    Fl::check();
    const bool removed = fDeinstaller.Run(restore);
    fResult = removed ? 0 : 1;
    fStatus->copy_label(removed ? "Removed." : "Some entries could not be removed.");
    Fl::check();
    if (removed)
        fl_message("%s has been removed.", fDeinstaller.ProductName().c_str());
    else
        fl_alert("%s could not be removed completely; the entries that remain are listed on "
                 "standard error.",
                 fDeinstaller.ProductName().c_str());
    fWindow->hide();
}
