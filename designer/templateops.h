#pragma once
#include "designer/templatelisthost.h"
#include "platform/messages.h"

#include <QString>

#include <pugixml.hpp>

namespace vimago {

// The operations on the designer's template list: save, new, import, delete, test print and
// test graphic file. Messages and questions go through the message service.
class TemplateOperations {
public:
    explicit TemplateOperations(TemplateListHost& host);

    // 1: an entry carries the default name; 2: two entries are equal; 0: neither.
    int CheckPrintoutNames() const;

    // The six actions of the window. Each returns whether it did its work (false when refused,
    // cancelled or failed; the operator has been told why).
    bool Save();
    bool NewTemplate();
    bool Import();
    bool Delete();
    bool TestPrint();
    bool TestGraphicFile();

    // Loads a template file into the import document and upgrades it in memory; 0, or -1
    // when it is refused (newer than the program, unreadable or malformed).
    int LoadTemplateFile(const QString& path);
    pugi::xml_document& importDocument() { return m_import; }

private:
    QString text(int id) const;
    bool hasCurrentTemplate() const;
    void say(const QString& message, MsgKind kind = MsgKind::Plain) const;
    // The parent the imported copies go under.
    pugi::xml_node importParent();
    // Writes the rendered test output; false with *error when nothing whole was written.
    bool writeTestOutput(const QString& path, QString* error);

    TemplateListHost& m_host;
    pugi::xml_document m_import;
};

}  // namespace vimago
