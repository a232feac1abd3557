// SPDX-License-Identifier: MIT
#ifndef TARVIK_COMSET_H
#define TARVIK_COMSET_H

#include <QDialog>
#include <QPersistentModelIndex>
#include <QString>

#include <array>

#include <memory>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QHideEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QToolButton;
class QTreeView;
class RadioGroup;
struct StoredSettings;
class TShortCuts;
class UserDialogs;

// The settings dialog "Change Tarvik settings"; it holds the settings record
// for the whole run. The port, the speed and the default directory are
// copied into the controls before each showing and back only on OK; the
// check boxes are themselves the stored values, so a change to them is in
// force at once, whichever button closes the dialog.
//
// The dialog is modal to its parent window only, so that the character
// palette and the shortcut dialog opened from it still take the mouse.
class TComSettingsForm : public QDialog
{
    Q_OBJECT
public:
    // shortCuts: the dialog that "Shortcuts..." opens.
    TComSettingsForm(UserDialogs &dialogs, TShortCuts &shortCuts, QWidget *parent = nullptr);
    ~TComSettingsForm() override;

    // The frame's Setup command: loads the radio groups, shows the dialog
    // modally and on OK takes the port, the speed and the default directory
    // over and writes "ComPort", "BaudRate", "CharsOnTop" and "ShowSetStart"
    // to the settings file (and "AsciiFormAsText" once turned off, "Protocol"
    // and "BlockCheck" once chosen). A failed write is shown in the error box; the
    // values taken over stay.
    void editSettings(const QString &settingsFileName);

    // The settings read at start: the port, the speed, the default directory
    // and the check boxes.
    void takeSettings(const StoredSettings &settings);
    // Whether the character palette stays above the other windows.
    bool charsOnTop() const;
    // Whether a file in ASCII transfer form opens as calculator text.
    bool asciiFormAsText() const;
    // The device a port (0-3) stands for as the dialog last took it from
    // the settings file or the user: empty for the platform's own.
    QString device(int portIndex) const;

    quint8 ComPort = 0;    // index into the port table, 0 = COM1
    quint8 BaudRate = 3;   // index into the speed table, 3 = 9600
    quint8 Protocol = 0;   // 0 XModem, 1 Kermit
    quint8 BlockCheck = 3; // Kermit's block check, 1-3
    QString DefaultDir;    // at most 255 characters

    RadioGroup *ComPortRadio = nullptr;
    RadioGroup *BaudRateRadio = nullptr;
    RadioGroup *ProtocolRadio = nullptr;
    RadioGroup *BlockCheckRadio = nullptr;
    QLabel *DeviceLabel = nullptr;
    QComboBox *DeviceCombo = nullptr;
    QCheckBox *CharSetCheck = nullptr;
    QCheckBox *ShowSetStart = nullptr;
    QCheckBox *AsciiFormCheck = nullptr;
    QLabel *DefDirLabel = nullptr;
    QLineEdit *DefDirEdit = nullptr;
    QToolButton *BrowseButton = nullptr;
    QTreeView *DirectoryListBox1 = nullptr;
    QPushButton *DefShortCuts = nullptr;
    QPushButton *ComCancel = nullptr;
    QPushButton *ComOK = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createControls();
    void FormShow();
    void BrowseButtonClick();
    void DefShortCutsClick();
    // The picker's model reads the folders and watches those it has read,
    // so it lives only while the picker is open in a shown dialog.
    void openDirectories();
    void closeDirectories();
    // The device list as the machine has it now, keeping what is typed.
    void fillDeviceList();
    // Shows the device of a port in the combo, after keeping the one shown.
    void showDevice(int portIndex);
    void keepShownDevice();
    QString deviceText() const;
    // Scrolls the picker to the folder it opened at, as the model reads.
    void showChosenDirectory();

    std::unique_ptr<QFileSystemModel> m_directories;
    std::array<QString, 4> m_devices; // the "Ports" section while the dialog edits it
    int m_shownDevice = -1;           // the port whose device the combo shows
    QString m_pickerPath;             // where the picker opens, '/' separators
    QPersistentModelIndex m_chosenDirectory;
    bool m_followChosen = false;
    bool m_followPending = false;
    UserDialogs &m_dialogs;
    TShortCuts &m_shortCuts;
};

#endif
