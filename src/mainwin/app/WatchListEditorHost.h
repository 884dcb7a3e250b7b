#pragma once
// The watch-list editor of the main window: "自选普通行情" edits the personal page's
// contracts, "自选组合行情" the combination page's list (its exchanges' combination codes are
// asked from the server when the account has none yet). On OK the page is loaded again from
// the file and its visible rows are subscribed again.

#include <QPointer>
#include <QString>
#include <functional>

class QWidget;
class Session;
class TFuturesK3Comm;
class TfrmSelfPriceSelect;
class TMainMenus;
struct TQueryReqParam;
enum class TWatchListMode;

class TWatchListEditorHost {
public:
    struct Parts {
        QWidget& owner; // the main window
        const Session& session;
        std::function<QString()> accountFolder;
        std::function<TFuturesK3Comm*()> trade;
        std::function<TQueryReqParam()> queryHeader;
        // Loads price page 0 (contracts) or 5 (combinations) from its list and subscribes
        // what is in view.
        std::function<void(bool combinations)> reloadPage;
        std::function<bool()> onTop;
    };
    explicit TWatchListEditorHost(Parts parts);

    void Bind(TMainMenus& menus);

    // Opens the editor for one list; true when it ended with OK.
    bool EditWatchList(TWatchListMode mode);
    // The combination codes of an exchange arrived: the open editor offers them.
    void RefreshArbiContracts();

private:
    Parts parts_;
    QPointer<TfrmSelfPriceSelect> open_;
};
