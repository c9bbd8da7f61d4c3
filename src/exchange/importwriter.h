#pragma once

#include "structureimport.h"

#include "model/linkrowwriter.h"

// Writes an import plan: the people, items and link rows in one
// transaction of the link row writer's connection, each journalled.
class TImportWriter : public TLinkRowWriter
{
public:
    using TLinkRowWriter::TLinkRowWriter;

    TImportResult Write(const TImportPlan &plan);

private:
    int insertPerson(const TImportPlan::TPerson &person);
    int insertItem(const TImportPlan::TItem &item, const std::vector<int> &people);
};
