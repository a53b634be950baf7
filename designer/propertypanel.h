#pragma once
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace vimago {

class TXmlEventParser;

// The property being parsed.
class TPrintPropertiesPos {
public:
    TPrintPropertiesPos() { Clear(); }
    void Clear();

    QString Name;
    QString Desc;
    QString Value;
    QString Type;
    QString Style;
    QStringList Choices;
};

// The kinds of property control the panel has.
enum class PanelControlKind {
    Text,          // text edit; decimal millimetres are text too, so no value is rounded
    ReadOnlyText,  // shows a value chosen elsewhere (the contour file)
    List,          // drop-down list that only allows choosing
    Spin,          // whole numbers ("Int" properties)
};

// What a property control holds. The window shows it and reports the operator's edits.
struct PanelControl {
    PanelControlKind kind = PanelControlKind::Text;
    int maximum = 99999;
    // Text and ReadOnlyText: the text. List: the template's value, kept when it matches no
    // choice. Spin: the template's text, stored back as it was until the operator edits it.
    QString text;
    QStringList entries;  // List
    int selected = -1;    // List: the selected entry, -1 none
    int value = 0;        // Spin: what the box shows
    bool edited = false;  // Spin: the operator changed the number

    // The text StorePanelValues writes for the control.
    QString storedText() const;
};

// The panel's controls and labels by component name, and the panel filling of one template.
class TPropertyPanel {
public:
    TPropertyPanel();

    static const QStringList& BandNames();  // every band, in design order
    // The bands shown for an output kind index (-1: none selected), top to bottom.
    static QStringList BandsForDestination(int printDestIndex);

    PanelControl* control(const QString& name);
    const PanelControl* control(const QString& name) const;
    QStringList controlNames() const;
    bool hasLabel(const QString& name) const { return m_labels.count(name) != 0; }
    QString label(const QString& name) const;
    void setLabel(const QString& name, const QString& text);

    // The properties met by the last Fill, in document order.
    const QStringList& Properties() const { return m_properties; }

    // Fills the panel from a template's XML text through the event parser. Names of the
    // controls changed are appended to `changed`. False when the text does not parse.
    bool Fill(TXmlEventParser& parser, const QString& templateXml, QStringList* changed,
              QString* error = nullptr);

    // The operator's edits.
    void setText(const QString& name, const QString& text);
    void select(const QString& name, int index);
    void setSpinValue(const QString& name, int value);

private:
    void applyProperty(QStringList* changed);

    std::map<QString, PanelControl> m_controls;
    std::map<QString, QString> m_labels;
    QStringList m_properties;
    TPrintPropertiesPos m_scratch;
    QString m_currentTag;
};

}  // namespace vimago
