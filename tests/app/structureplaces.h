#pragma once

#include "app/structuremodel.h"

#include "testsession.h"

#include "model/izd.h"
#include "model/pathlist.h"

#include <QSet>

#include <functional>

// Every place under the products in tree order, read straight from the
// database with the tree's own queries (each path the node first, its
// product last), and the distinct units on the way.
inline QList<TPathList> EveryPlace(TTestSession &db, const QList<TIzdNode> &products,
                                   QSet<TPathEntry> *units = nullptr)
{
    QList<TPathList> places;
    std::function<void(const TIzdNode &, const TPathList &, bool)> visit = [&](const TIzdNode &node,
                                                                               const TPathList &above, bool atRoot) {
        TPathList path = above;
        path.prepend({node.TableName, node.Id});
        places.append(path);
        if (node.TableName != "CE" && node.TableName != "Izdelie")
            return;
        if (units)
            units->insert({node.TableName, node.Id});
        for (const QString &sql : TStructureModel::ChildQueries(node, atRoot))
            for (const QStringList &row : db.rows(sql)) {
                TIzdNode child;
                child.Id = row[0].toInt();
                child.Cipher = row[1];
                child.Named = row[2];
                child.TableName = row[3];
                visit(child, path, false);
            }
    };
    for (const TIzdNode &product : products)
        visit(product, {}, true);
    return places;
}
