/*
 * Builds the rows through one helper, which fills in an empty name before copying it as the key.
 */
#include "specification.h"

namespace {

TSpecificationEntry entryFor(TSpecificationNode node)
{
    if (node.Name.isEmpty())
        node.Name = QStringLiteral(" ");
    // Braced initialisers run from left to right, so the name is copied before the node is moved.
    return {node.Name, std::move(node)};
}

} // namespace

int TSpecification::AddRow(TSpecificationNode node)
{
    m_rows.append(entryFor(std::move(node)));
    return int(m_rows.size()) - 1;
}

void TSpecification::InsertRow(int index, TSpecificationNode node)
{
    m_rows.insert(index, entryFor(std::move(node)));
}

void TSpecification::Clear()
{
    m_rows.clear();
    Name.clear();
    Cipher.clear();
    Author.clear();
    Auditor.clear();
    Checker.clear();
    Supervisor.clear();
}
