#pragma once
// The communication settings: the site list of Client.ini [LoginServer] (each change
// written at once) and the proxy settings of [proxy] with AutoFast (written on OK).

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableWidget;

class TfrmCommConfig : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCommConfig(QString clientIniPath, QWidget* parent = nullptr);

    void LoadServers();
    const QStringList& ServerLines() const { return lines_; }
    // The grid's selected row, from 1 (0: none).
    int SelectedRow() const;

    void AddServer(const QString& name, const QString& address, const QString& port);
    void ReplaceServer(int row, const QString& line);
    void DeleteServer(int row);
    bool CheckProxyInput();
    bool SaveProxy();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadProxy();
    void saveServers();
    void fillServerGrid();
    void applyEnabling();
    void newServer();
    void modifyServer();
    void deleteServer();

    QString clientIni_;
    QStringList lines_;
    QTableWidget* grid_;
    QCheckBox* chkAutoFast_;
    QCheckBox* chkUseProxy_;
    QComboBox* cbbServer_;
    QLineEdit* edtServerIP_;
    QLineEdit* edtServerPort_;
    QCheckBox* chkCheckUser_;
    QLineEdit* edtUserName_;
    QLineEdit* edtPassword_;
};
