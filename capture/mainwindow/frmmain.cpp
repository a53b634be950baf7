#include "capture/mainwindow/frmmain.h"

#include "camera/support/appexception.h"
#include "platform/programfolder.h"
#include "picture/exifphoto.h"
#include "platform/singleinstance.h"

#include <QMenu>
#include <QPushButton>
#include <QStatusBar>

namespace vimago {
namespace {

TfrmMain* g_frmMain = nullptr;

}  // namespace

TfrmMain* frmMain()
{
    return g_frmMain;
}

TMainEngine::TMainEngine() : m_canvas(std::make_unique<TPhotoCanvas>(Edition::Capture))
{
    m_report.Title = QStringLiteral("Wydruk");
    m_canvas->SetReport(&m_report);
    m_canvas->Parser = &m_parser;
    // The parser reads for the engine only; after the close nothing is read any more.
    m_parser.OnAttribute = [this](const QString& name, const QString& value, bool specified) {
        if (m_canvas)
            m_canvas->ParserAttribute(name, value, specified);
    };
    m_parser.OnStartElement = [this](const QString& name) {
        if (m_canvas)
            m_canvas->ParserStartElement(name);
    };
    m_parser.OnEndElement = [this](const QString& name) {
        if (m_canvas)
            m_canvas->ParserEndElement(name);
    };
}

QString TMainEngine::ExifSource() const
{
    return m_canvas && m_canvas->ExifPhoto ? m_canvas->ExifPhoto->FileName : QString();
}

TfrmMain::TfrmMain(QWidget* parent)
    : QMainWindow(parent), m_form(*this),
      m_photo(folderWithSlash(programFolder()) + QStringLiteral("_WorkingBitmap.bmp")),
      m_camera(*this, m_settings, m_form.CameraControls(), m_engine, m_photo, m_photoArea),
      m_photoArea(*this, m_settings, m_form.PhotoAreaControls(), m_engine, m_photo, m_camera,
                  m_output, m_language, m_dialogs),
      m_output(*this, m_settings, m_form.OutputControls(), m_engine, m_photo, m_photoArea,
               m_dialogs),
      m_language(*this, m_settings, m_form.LanguageControls(), m_engine, m_photo, m_camera,
                 m_photoArea, m_output, m_dialogs),
      m_dialogs(*this, m_settings, m_form.DialogsControls(), m_engine, m_photo, m_camera,
                m_output, m_language)
{
    setObjectName(QStringLiteral("frmMain"));
    m_settings.Ini.setObjectName(QStringLiteral("Ini"));
    g_frmMain = this;
    m_form.StWMDataCopy1->OnDataReceived = [this](const CopyDataMessage& message) {
        StWMDataCopy1DataReceived(message.text());
    };
    connect(m_form.BitBtn1, &QPushButton::clicked, this, guardedSlot(this, [this] { close(); }));
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    // The remote-control window may have gone first (the program's end, a test): the pointer
    // leaving the shoot button as the controls go must not reach its camera.
    m_camera.SetFormRemote(nullptr);
    // The components go while the window and its topics are still whole: handlers and event
    // filters of the topics may reach them while the controls are being destroyed.
    delete takeCentralWidget();
    setStatusBar(nullptr);
    delete m_form.popupZatwierdzExt;
    delete m_form.popupExtra;
    delete m_form.menuLanguage;
    if (g_frmMain == this)
        g_frmMain = nullptr;
}

}  // namespace vimago
