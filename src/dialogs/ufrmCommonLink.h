#pragma once
// The user's links from CommonLink.csv beside the program: one link per line, its name and
// its address separated by ",", code page 936, no header. A double click opens the link's
// address in the browser; only web addresses (http, https) are opened, anything else (a
// local file, a program, another scheme) is refused with a message. Made for one modal use.

#include "foundation/ui/ufrmBaseForm.h"

#include <QStringList>
#include <QUrl>
#include <optional>
#include <functional>

class QGroupBox;
class QPushButton;
class TGridView;

// The address as a web address to open; none unless it is an http or https address with a host.
std::optional<QUrl> WebLinkOf(const QString& address);

class TfrmCommonLink : public TfrmBaseForm {
    Q_OBJECT
public:
    using UrlOpener = std::function<bool(const QUrl&)>;

    // opener: QDesktopServices::openUrl unless tests give another.
    explicit TfrmCommonLink(QWidget* parent = nullptr, UrlOpener opener = {});

    // CommonLink.csv's path beside the program.
    static QString LinkFilePath(const QString& programFolder);
    // Fills the grid when the file exists; false when it does not (the menu item then does
    // nothing).
    bool LoadLinks(const QString& path);

    // Opens the address of data row row (from 1 below the header); nothing for an empty address.
    void OpenLink(int row);

protected:
    void showEvent(QShowEvent* event) override;

private:
    UrlOpener opener_;
    QGroupBox* grpLinks_;
    TGridView* AdvGrid_Link_;
    QPushButton* btnOK_;
};
