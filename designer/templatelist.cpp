/*
 * Indexes the "Printout" elements of a pugixml document in two vectors of node handles. m_elements
 * holds every element found, in document order. m_entries holds only those not named as the
 * default, and list indices refer to it. Since both vectors hold handles into the document, Reset
 * must run again after the document is reloaded. Append and RemoveEntry keep both vectors and the
 * document in step.
 */
#include "designer/templatelist.h"

#include <algorithm>

namespace vimago {

namespace {

// Depth-first and pre-order: a Printout is collected before any Printout nested inside it, and the
// search also descends into Printout elements.
void collectPrintouts(pugi::xml_node node, std::vector<pugi::xml_node>& out)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        if (std::string_view(child.name()) == "Printout") out.push_back(child);
        collectPrintouts(child, out);
    }
}

bool isDefault(pugi::xml_node element)
{
    // Compares the raw UTF-8 bytes exactly, so a name that differs only in case or spacing is
    // listed as an ordinary entry.
    return std::string_view(element.attribute("PrintoutName").value()) == kDefaultPrintoutName;
}

}  // namespace

QString printoutNameOf(pugi::xml_node element)
{
    return QString::fromUtf8(element.attribute("PrintoutName").value());
}

void TemplateList::Reset(pugi::xml_document& document)
{
    Clear();
    collectPrintouts(document, m_elements);
    for (pugi::xml_node e : m_elements) {
        if (!isDefault(e)) m_entries.push_back(e);
    }
}

void TemplateList::Clear()
{
    m_elements.clear();
    m_entries.clear();
}

std::vector<pugi::xml_node> TemplateList::DefaultElements() const
{
    std::vector<pugi::xml_node> list;
    for (pugi::xml_node e : m_elements) {
        if (isDefault(e)) list.push_back(e);
    }
    return list;
}

pugi::xml_node TemplateList::EntryElement(int index) const
{
    // Also covers the -1 that means no selection, so callers can test the returned node instead of
    // the index.
    if (index < 0 || index >= EntryCount()) return {};
    return m_entries[size_t(index)];
}

int TemplateList::EntryOf(pugi::xml_node element) const
{
    // Compares node handles, not names, so two entries that share a name still give different
    // indices.
    const auto it = std::find(m_entries.begin(), m_entries.end(), element);
    return it == m_entries.end() ? -1 : int(it - m_entries.begin());
}

QStringList TemplateList::EntryNames() const
{
    QStringList names;
    for (pugi::xml_node e : m_entries) names << printoutNameOf(e);
    return names;
}

pugi::xml_node TemplateList::FindPrintoutByName(const QString& name) const
{
    // With only one element, for example just the default, even a matching name gives a null node.
    if (m_elements.size() < 2) return {};
    const QByteArray wanted = name.toUtf8();
    // Searches backwards, so when a name is duplicated the last element in document order is
    // returned.
    for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
        if (wanted == it->attribute("PrintoutName").value()) return *it;
    }
    return {};
}

int TemplateList::Append(pugi::xml_node element)
{
    m_elements.push_back(element);
    m_entries.push_back(element);
    return EntryCount() - 1;
}

bool TemplateList::RemoveEntry(int index)
{
    const pugi::xml_node element = EntryElement(index);
    if (!element) return false;
    // The entry is erased while the index is still valid. The element leaves the document only
    // after both vectors have dropped its handle.
    m_entries.erase(m_entries.begin() + index);
    m_elements.erase(std::remove(m_elements.begin(), m_elements.end(), element), m_elements.end());
    element.parent().remove_child(element);
    return true;
}

}  // namespace vimago
