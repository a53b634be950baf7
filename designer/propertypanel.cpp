/*
 * Holds the state of the template property panel: controls named "e"+property, labels named
 * "lbl"+property, and a separate list named "elPrintDPI". Fill runs a template's XML through the
 * event parser. Its callbacks gather one property at a time in m_scratch, and applyProperty copies
 * that property to the matching controls when its element closes. The setters record the
 * operator's edits, and storedText gives the value to write back.
 */
#include "designer/propertypanel.h"

#include "platform/inttext.h"
#include "printout/xmleventparser.h"

#include <algorithm>

namespace vimago {

// Called after each applied property, so no value from one property carries into the next.
void TPrintPropertiesPos::Clear()
{
    Name.clear();
    Desc.clear();
    Value.clear();
    Type.clear();
    Style.clear();
    Choices.clear();
}

QString PanelControl::storedText() const
{
    switch (kind) {
    case PanelControlKind::List:
        // A List returns the selected entry when the index is in range; with -1 (Value not among
        // the choices) it returns the raw text.
        return selected >= 0 && selected < entries.size() ? entries[selected] : text;
    case PanelControlKind::Spin:
        // A Spin that has not been edited returns its original text unchanged, so a stored "----"
        // stays "----".
        return edited ? QString::number(value) : text;
    case PanelControlKind::Text:
    case PanelControlKind::ReadOnlyText:
        break;
    }
    return text;
}

// Each row yields one control and one empty label. For example, "PrintDPI" gives the Spin
// "ePrintDPI" with maximum 99999 and the label "lblPrintDPI". The maximum only matters for Spin
// controls.
TPropertyPanel::TPropertyPanel()
{
    using K = PanelControlKind;
    struct Row {
        const char* property;
        K kind;
        int maximum;
    };
    static const Row rows[] = {
        {"PrintName", K::Text, 0},        {"PrintDest", K::List, 0},
        {"PrintDPI", K::Spin, 99999},     {"PhotoHeightPix", K::Spin, 99999},
        {"PhotoWidthPix", K::Spin, 99999}, {"PhotoBackgrFrom", K::Spin, 255},
        {"PhotoBackgrTo", K::Spin, 255},  {"PhotoHeight", K::Text, 0},
        {"PhotoWidth", K::Text, 0},       {"Height", K::Text, 0},
        {"Width", K::Text, 0},            {"Margin", K::Text, 0},
        {"PhotoCols", K::List, 0},        {"PhotoRows", K::List, 0},
        {"PhotoXGap", K::Text, 0},        {"PhotoYGap", K::Text, 0},
        {"PhotoFrames", K::List, 0},      {"PhotoMarkers", K::List, 0},
        {"PhotoRotation", K::List, 0},    {"PhotoPattern", K::ReadOnlyText, 0},
    };
    for (const Row& r : rows) {
        PanelControl c;
        c.kind = r.kind;
        c.maximum = r.maximum;
        m_controls[QStringLiteral("e") + QLatin1String(r.property)] = c;
        m_labels[QStringLiteral("lbl") + QLatin1String(r.property)] = QString();
    }
    // "elPrintDPI" is a List with no label. It is filled from the PrintDPI property's choices,
    // alongside the "ePrintDPI" spin.
    PanelControl presets;
    presets.kind = K::List;
    m_controls[QStringLiteral("elPrintDPI")] = presets;
}

const QStringList& TPropertyPanel::BandNames()
{
    static const QStringList names{"smbHeader",   "smbPrintDPI", "smbJpegPhoto",
                                   "smbPrintout", "smbCommon",   "JvScrollMaxBand1"};
    return names;
}

// Every set includes smbHeader, smbCommon and JvScrollMaxBand1. Index 0 drops smbPrintDPI, index 4
// swaps smbPrintDPI and smbPrintout for smbJpegPhoto, and any other index, including negative
// ones, keeps both.
QStringList TPropertyPanel::BandsForDestination(int printDestIndex)
{
    switch (printDestIndex) {
    case 0:
        return {"smbHeader", "smbPrintout", "smbCommon", "JvScrollMaxBand1"};
    case 4:
        return {"smbHeader", "smbJpegPhoto", "smbCommon", "JvScrollMaxBand1"};
    default:
        return {"smbHeader", "smbPrintDPI", "smbPrintout", "smbCommon", "JvScrollMaxBand1"};
    }
}

PanelControl* TPropertyPanel::control(const QString& name)
{
    const auto it = m_controls.find(name);
    return it == m_controls.end() ? nullptr : &it->second;
}

const PanelControl* TPropertyPanel::control(const QString& name) const
{
    const auto it = m_controls.find(name);
    return it == m_controls.end() ? nullptr : &it->second;
}

QStringList TPropertyPanel::controlNames() const
{
    QStringList names;
    for (const auto& [name, c] : m_controls) names << name;
    return names;
}

QString TPropertyPanel::label(const QString& name) const
{
    const auto it = m_labels.find(name);
    return it == m_labels.end() ? QString() : it->second;
}

// Unknown names are ignored, so the set of labels stays fixed at what the constructor created.
void TPropertyPanel::setLabel(const QString& name, const QString& text)
{
    const auto it = m_labels.find(name);
    if (it != m_labels.end()) it->second = text;
}

bool TPropertyPanel::Fill(TXmlEventParser& parser, const QString& templateXml,
                          QStringList* changed, QString* error)
{
    // All parse state is reset, so a panel can be filled again for another template.
    m_currentTag.clear();
    m_properties.clear();
    m_scratch.Clear();
    parser.OnAttribute = [this](const QString& name, const QString& value, bool) {
        if (name == QLatin1String("Desc")) m_scratch.Desc = value;
        else if (name == QLatin1String("Value")) m_scratch.Value = value;
        else if (name == QLatin1String("Style")) m_scratch.Style = value;
        else if (name == QLatin1String("Type")) m_scratch.Type = value;
    };
    // The property name is the first element started while Name is still empty and a Desc has
    // already been recorded.
    parser.OnStartElement = [this](const QString& name) {
        m_currentTag = name;
        if (m_scratch.Name.isEmpty() && !m_scratch.Desc.isEmpty()) m_scratch.Name = name;
    };
    parser.OnCharData = [this](const QString& text) {
        if (m_currentTag == QLatin1String("pozycja")) m_scratch.Choices << text;
    };
    // A property is applied only when the element with its own name closes; inner elements with
    // other names do not trigger it.
    parser.OnEndElement = [this, changed](const QString& name) {
        if (!m_scratch.Name.isEmpty() && name == m_scratch.Name) applyProperty(changed);
    };
    const bool ok = parser.ParseText(templateXml);
    if (!ok && error) *error = parser.Errors.join(QLatin1Char('\n'));
    // The callbacks capture `this` and `changed`, so they are cleared so the parser cannot call
    // them after Fill returns.
    parser.OnAttribute = nullptr;
    parser.OnStartElement = nullptr;
    parser.OnCharData = nullptr;
    parser.OnEndElement = nullptr;
    return ok;
}

void TPropertyPanel::applyProperty(QStringList* changed)
{
    const TPrintPropertiesPos& p = m_scratch;
    // Each changed control or label name is added once, even when several properties touch it.
    const auto note = [changed](const QString& name) {
        if (changed && !changed->contains(name)) *changed << name;
    };
    const QString labelName = QStringLiteral("lbl") + p.Name;
    if (hasLabel(labelName)) {
        setLabel(labelName, p.Desc);
        note(labelName);
    }
    const QString editName = QStringLiteral("e") + p.Name;
    PanelControl* edit = control(editName);
    const bool textKind = edit && (edit->kind == PanelControlKind::Text ||
                                   edit->kind == PanelControlKind::ReadOnlyText);
    // A text control takes Value when the property has neither Style nor Type, when Type is
    // "EMFFile", or when Type is "Int" and Style is not "List". Spin controls such as ePrintDPI
    // skip this branch.
    if (textKind && ((p.Style.isEmpty() && p.Type.isEmpty()) || p.Type == QLatin1String("EMFFile") ||
                     (p.Type == QLatin1String("Int") && p.Style != QLatin1String("List")))) {
        edit->text = p.Value;
        note(editName);
    }
    if (p.Style == QLatin1String("List")) {
        // PrintDPI's choices go to "elPrintDPI", because "ePrintDPI" is a Spin and would fail the
        // List check.
        const QString listName =
            p.Name == QLatin1String("PrintDPI") ? QStringLiteral("elPrintDPI") : editName;
        PanelControl* list = control(listName);
        if (list && list->kind == PanelControlKind::List) {
            list->entries = p.Choices;
            // The last match wins. With choices {"300","600","300"} and Value "300", selected
            // becomes 2; a Value not among the choices gives -1.
            list->selected = int(p.Choices.lastIndexOf(p.Value));
            list->text = p.Value;
            note(listName);
        }
    }
    // A PrintDPI with Type "Int" and Style "List" updates both the list above and this spin.
    if (p.Type == QLatin1String("Int") && edit && edit->kind == PanelControlKind::Spin) {
        edit->text = p.Value;
        edit->edited = false;
        const std::optional<int> v = p.Value == QLatin1String("----")
                                         ? std::optional<int>(300)
                                         : parseInt32(p.Value.trimmed());
        // "----" becomes 300, unparsable text becomes 0, and other values are clamped. For
        // example, "120000" gives 99999 and "-5" gives 0.
        edit->value = v ? std::clamp(*v, 0, edit->maximum) : 0;
        note(editName);
    }
    // The name is recorded even when no control or label matched it.
    m_properties << p.Name;
    m_scratch.Clear();
}

void TPropertyPanel::setText(const QString& name, const QString& text)
{
    // The text alone changes; `selected` and `edited` keep their values, so storedText may still
    // return the list entry or the spin number.
    if (PanelControl* c = control(name)) c->text = text;
}

void TPropertyPanel::select(const QString& name, int index)
{
    if (PanelControl* c = control(name); c && c->kind == PanelControlKind::List)
        c->selected = index >= 0 && index < c->entries.size() ? index : -1;
}

void TPropertyPanel::setSpinValue(const QString& name, int value)
{
    if (PanelControl* c = control(name); c && c->kind == PanelControlKind::Spin) {
        // Setting `edited` makes storedText return this number from now on. For example, 300000 on
        // ePrintDPI is stored as 99999.
        c->value = std::clamp(value, 0, c->maximum);
        c->edited = true;
    }
}

}  // namespace vimago
