#pragma once
#include <QString>

#include <pugixml.hpp>

namespace vimago {

// Reads a printouts file into the document. pugixml expands no DTD and fetches no external
// entity: a DOCTYPE is passed over and unknown entity references stay as text. On failure
// the document is emptied and *error names the file and what is wrong with it.
bool LoadPrintoutsDocument(pugi::xml_document& document, const QString& path, QString* error);

// The XML text of one element with its whole subtree.
QString ElementXmlText(pugi::xml_node element);

// The first element named `name` below `element` (any depth); a null node when none.
pugi::xml_node FirstDescendant(pugi::xml_node element, const QString& name);

}  // namespace vimago
