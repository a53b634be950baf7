#pragma once
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include <vector>

namespace vimago {

// The name of the built-in default template; it is never listed.
inline constexpr char kDefaultPrintoutName[] = "Defa1.0.000";

// The "PrintoutName" attribute of a template element.
QString printoutNameOf(pugi::xml_node element);

// The templates of the printouts document and the entries of the template list. Every list
// entry keeps its own element, so an edit always lands on the template it was listed for,
// whatever the document order, the number of default templates or duplicated names.
class TemplateList {
public:
    // Takes every "Printout" element of the document (at any depth, in document order) and
    // lists those not named as the default template.
    void Reset(pugi::xml_document& document);
    void Clear();

    // Every "Printout" element, in document order, with the ones added since appended.
    const std::vector<pugi::xml_node>& Elements() const { return m_elements; }
    // The elements named as the default template, in document order.
    std::vector<pugi::xml_node> DefaultElements() const;

    int EntryCount() const { return int(m_entries.size()); }
    // The element of list entry `index`; a null node when out of range.
    pugi::xml_node EntryElement(int index) const;
    // The list entry of the element; -1 when it is not listed.
    int EntryOf(pugi::xml_node element) const;
    QString EntryName(int index) const { return printoutNameOf(EntryElement(index)); }
    QStringList EntryNames() const;

    // The last element whose name equals `name` (exact text); a null node when there is
    // none or when the document holds fewer than two templates.
    pugi::xml_node FindPrintoutByName(const QString& name) const;

    // Lists an element that was added to the document; returns its entry index.
    int Append(pugi::xml_node element);
    // Removes the entry's element from the document and from the list; false (nothing
    // removed) when the index is out of range.
    bool RemoveEntry(int index);

private:
    std::vector<pugi::xml_node> m_elements;
    std::vector<pugi::xml_node> m_entries;
};

}  // namespace vimago
