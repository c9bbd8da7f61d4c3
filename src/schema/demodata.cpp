#include "demodata.h"

#include "db/sqlliteral.h"
#include "model/schemanames.h"

#include <QHash>

#include <vector>

namespace {

using K = TItemKind;

// People who sign: developers 2, 3, 6; reviewer 4 (or 3); standards
// controller 5; approver 7. Person 1 is the schema's "nobody", which the
// assembly drawings keep where the cards would leave a signer empty.
struct TPerson
{
    // Items refer to people by this id, as author and auditor, so renumbering a person means
    // changing the item tables too.
    int id;
    // The views point at string literals, which live as long as the program, so no copy is needed.
    QStringView f, l, s, logname;
};
const TPerson kPeople[] = {
    {2, u"Смирнова", u"Елена", u"Николаевна", u"smirnova"},
    {3, u"Попов", u"Дмитрий", u"Александрович", u"popov"},
    {4, u"Васильев", u"Игорь", u"Михайлович", u"vasiliev"},
    {5, u"Морозова", u"Ольга", u"Сергеевна", u"morozova"},
    {6, u"Новиков", u"Павел", u"Андреевич", u"novikov"},
    {7, u"Кузнецов", u"Андрей", u"Викторович", u"kuznetsov"},
};
constexpr int kChecker = 5;
constexpr int kApprover = 7;

// An item of a full kind; date empty = not released (NULL).
struct TFullItem
{
    // The id is unique within its own table only: product 1, assembly 1 and detail 1 are different
    // items, which is why links name a kind as well.
    int id;
    QStringView cipher, named, format;
    int author, auditor, pages;
    QStringView date, description;
};

// Each product needs an entry in structure(), or it would have nothing but its documents. The row
// order also sets the numbers of the assembly drawings.
const TFullItem kProducts[] = {
    {1, u"ВТР.100.000", u"Агрегат электронасосный АЭН 50-32-160", u"А1", 2, 4, 2, u"2023-03-14", u"УХЛ4"},
    {2, u"ВТР.200.000", u"Агрегат электронасосный АЭН 65-50-160", u"А1", 2, 4, 2, u"2023-06-02", u"УХЛ4"},
    {3, u"ВТР.300.000", u"Установка повышения давления УПД 2-50", u"А1", 6, 4, 3, u"2024-02-20", u""},
};

// Row 17 has an empty date and so stays unreleased, together with detail 42 that it holds. Adding
// a row here shifts the ids of all documents numbered after its drawing.
const TFullItem kAssemblies[] = {
    {1, u"ВТР.110.000", u"Насос центробежный НЦ 50-32-160", u"А1", 3, 4, 2, u"2022-11-08", u""},
    {2, u"ВТР.111.000", u"Корпус насоса", u"А2", 3, 4, 1, u"2022-10-17", u""},
    {3, u"ВТР.111.100", u"Уплотнение торцовое", u"А3", 3, 4, 1, u"2022-09-26", u""},
    {4, u"ВТР.111.110", u"Узел пружинный", u"А4", 3, 4, 1, u"2022-09-26", u""},
    {5, u"ВТР.112.000", u"Ротор", u"А2", 3, 4, 1, u"2022-10-21", u""},
    {6, u"ВТР.113.000", u"Опора подшипниковая", u"А2", 6, 3, 1, u"2022-10-03", u""},
    {7, u"ВТР.113.100", u"Узел подшипниковый", u"А3", 6, 3, 1, u"2022-09-30", u""},
    {8, u"ВТР.113.110", u"Крышка подшипника с манжетой", u"А4", 6, 3, 1, u"2022-09-30", u""},
    {9, u"ВТР.120.000", u"Рама", u"А2", 2, 4, 1, u"2023-01-25", u""},
    {10, u"ВТР.130.000", u"Муфта упругая втулочно-пальцевая", u"А3", 6, 4, 1, u"2022-12-12", u""},
    {11, u"ВТР.210.000", u"Насос центробежный НЦ 65-50-160", u"А1", 3, 4, 2, u"2023-04-11", u""},
    {12, u"ВТР.211.000", u"Корпус насоса", u"А2", 3, 4, 1, u"2023-03-29", u""},
    {13, u"ВТР.212.000", u"Ротор", u"А2", 3, 4, 1, u"2023-03-31", u""},
    {14, u"ВТР.220.000", u"Рама", u"А2", 2, 4, 1, u"2023-05-15", u""},
    {15, u"ВТР.310.000", u"Коллектор напорный", u"А2", 6, 4, 1, u"2024-01-22", u""},
    {16, u"ВТР.320.000", u"Рама установки", u"А1", 6, 4, 1, u"2024-01-29", u""},
    {17, u"ВТР.330.000", u"Коллектор всасывающий", u"А2", 6, 4, 1, u"", u"Опытный образец"},
};

// Some details serve two units: 4, 13, 14, 24, 38 and 39 are each listed under two parents in
// structure(), while their cipher follows only one of them.
const TFullItem kDetails[] = {
    {1, u"ВТР.111.001", u"Корпус спиральный", u"А2", 3, 4, 1, u"2022-10-17", u"Отливка"},
    {2, u"ВТР.111.002", u"Крышка корпуса", u"А2", 3, 4, 1, u"2022-10-17", u"Отливка"},
    {3, u"ВТР.111.003", u"Кольцо уплотняющее", u"А4", 3, 4, 1, u"2022-10-17", u""},
    {4, u"ВТР.111.004", u"Прокладка", u"А4", 3, 4, 1, u"2022-10-17", u""},
    {5, u"ВТР.111.101", u"Кольцо неподвижное", u"А4", 3, 4, 1, u"2022-09-26", u""},
    {6, u"ВТР.111.102", u"Кольцо вращающееся", u"А4", 3, 4, 1, u"2022-09-26", u""},
    {7, u"ВТР.111.103", u"Фланец уплотнения", u"А3", 3, 4, 1, u"2022-09-26", u""},
    {8, u"ВТР.111.111", u"Обойма", u"А4", 3, 4, 1, u"2022-09-26", u""},
    {9, u"ВТР.111.112", u"Пружина", u"А4", 3, 4, 1, u"2022-09-26", u""},
    {10, u"ВТР.111.113", u"Поводок", u"А4", 3, 4, 1, u"2022-09-26", u""},
    {11, u"ВТР.112.001", u"Вал", u"А3", 3, 4, 1, u"2022-10-21", u""},
    {12, u"ВТР.112.002", u"Колесо рабочее", u"А3", 3, 4, 1, u"2022-10-21", u"Отливка"},
    {13, u"ВТР.112.003", u"Втулка защитная", u"А4", 3, 4, 1, u"2022-10-21", u""},
    {14, u"ВТР.112.004", u"Гайка колеса", u"А4", 3, 4, 1, u"2022-10-21", u""},
    {15, u"ВТР.113.001", u"Кронштейн опоры", u"А2", 6, 3, 1, u"2022-10-03", u"Отливка"},
    {16, u"ВТР.113.002", u"Лапа опорная", u"А3", 6, 3, 1, u"2022-10-03", u""},
    {17, u"ВТР.113.101", u"Корпус подшипников", u"А3", 6, 3, 1, u"2022-09-30", u""},
    {18, u"ВТР.113.102", u"Втулка дистанционная", u"А4", 6, 3, 1, u"2022-09-30", u""},
    {19, u"ВТР.113.111", u"Крышка подшипника", u"А4", 6, 3, 1, u"2022-09-30", u""},
    {20, u"ВТР.113.112", u"Кольцо отражательное", u"А4", 6, 3, 1, u"2022-09-30", u""},
    {21, u"ВТР.120.001", u"Швеллер продольный", u"А3", 2, 4, 1, u"2023-01-25", u""},
    {22, u"ВТР.120.002", u"Швеллер поперечный", u"А4", 2, 4, 1, u"2023-01-25", u""},
    {23, u"ВТР.120.003", u"Плита под двигатель", u"А3", 2, 4, 1, u"2023-01-25", u""},
    {24, u"ВТР.120.004", u"Плита под насос", u"А4", 2, 4, 1, u"2023-01-25", u""},
    {25, u"ВТР.130.001", u"Полумуфта насоса", u"А4", 6, 4, 1, u"2022-12-12", u""},
    {26, u"ВТР.130.002", u"Полумуфта двигателя", u"А4", 6, 4, 1, u"2022-12-12", u""},
    {27, u"ВТР.130.003", u"Палец", u"А4", 6, 4, 1, u"2022-12-12", u""},
    {28, u"ВТР.130.004", u"Втулка упругая", u"А4", 6, 4, 1, u"2022-12-12", u"Резина"},
    {29, u"ВТР.211.001", u"Корпус спиральный", u"А2", 3, 4, 1, u"2023-03-29", u"Отливка"},
    {30, u"ВТР.211.002", u"Крышка корпуса", u"А2", 3, 4, 1, u"2023-03-29", u"Отливка"},
    {31, u"ВТР.211.003", u"Кольцо уплотняющее", u"А4", 3, 4, 1, u"2023-03-29", u""},
    {32, u"ВТР.212.001", u"Вал", u"А3", 3, 4, 1, u"2023-03-31", u""},
    {33, u"ВТР.212.002", u"Колесо рабочее", u"А3", 3, 4, 1, u"2023-03-31", u"Отливка"},
    {34, u"ВТР.220.001", u"Швеллер продольный", u"А3", 2, 4, 1, u"2023-05-15", u""},
    {35, u"ВТР.220.002", u"Швеллер поперечный", u"А4", 2, 4, 1, u"2023-05-15", u""},
    {36, u"ВТР.220.003", u"Плита под двигатель", u"А3", 2, 4, 1, u"2023-05-15", u""},
    {37, u"ВТР.310.001", u"Труба коллектора", u"А3", 6, 4, 1, u"2024-01-22", u""},
    {38, u"ВТР.310.002", u"Фланец", u"А4", 6, 4, 1, u"2024-01-22", u""},
    {39, u"ВТР.310.003", u"Заглушка", u"А4", 6, 4, 1, u"2024-01-22", u""},
    {40, u"ВТР.320.001", u"Швеллер", u"А3", 6, 4, 1, u"2024-01-29", u""},
    {41, u"ВТР.320.002", u"Стойка", u"А4", 6, 4, 1, u"2024-01-29", u""},
    {42, u"ВТР.330.001", u"Труба коллектора", u"А3", 6, 4, 1, u"", u""},
    {43, u"ВТР.100.001", u"Кожух муфты", u"А3", 2, 4, 1, u"2023-03-14", u""},
    {44, u"ВТР.200.001", u"Кожух муфты", u"А3", 2, 4, 1, u"2023-06-02", u""},
    {45, u"ВТР.300.001", u"Табличка фирменная", u"А4", 6, 4, 1, u"2024-02-20", u""},
};

// Documents beyond the assembly drawings, which are numbered after them.
struct TExtraDocument
{
    // Parent kind and id must name a row of kProducts or kAssemblies: the owner's cipher, signers
    // and date are copied from it without a test for a missing row.
    K parentKind;
    int parentId;
    QStringView suffix, named, format;
    int pages;
};
// With 3 products and 17 assemblies the drawings take ids 1 to 20, so these rows become documents
// 21 to 27 in the order written here.
const TExtraDocument kExtraDocuments[] = {
    {K::Izdelie, 1, u"ПС", u"Паспорт", u"А4", 8},
    {K::Izdelie, 1, u"РЭ", u"Руководство по эксплуатации", u"А4", 24},
    {K::Izdelie, 2, u"ПС", u"Паспорт", u"А4", 8},
    {K::Izdelie, 3, u"ПС", u"Паспорт", u"А4", 10},
    {K::Izdelie, 3, u"Э3", u"Схема электрическая принципиальная", u"А3", 2},
    {K::CE, 1, u"ГЧ", u"Габаритный чертеж", u"А3", 1},
    {K::CE, 11, u"ГЧ", u"Габаритный чертеж", u"А3", 1},
};

// Standard parts and materials keep their marking in named; cipher is empty.
struct TShortItem
{
    // There are no signers, format, pages or date in this form; insertShort fills the remaining
    // columns with constants.
    int id;
    QStringView cipher, named, description;
};

const TShortItem kStandards[] = {
    {1, u"", u"Болт М10-6gx40.58.019 ГОСТ 7798-70", u""},
    {2, u"", u"Болт М12-6gx50.58.019 ГОСТ 7798-70", u""},
    {3, u"", u"Болт М16-6gx60.58.019 ГОСТ 7798-70", u""},
    {4, u"", u"Гайка М10-6Н.5.019 ГОСТ 5915-70", u""},
    {5, u"", u"Гайка М12-6Н.5.019 ГОСТ 5915-70", u""},
    {6, u"", u"Гайка М16-6Н.5.019 ГОСТ 5915-70", u""},
    {7, u"", u"Шайба 10 65Г 019 ГОСТ 6402-70", u""},
    {8, u"", u"Шайба 12 65Г 019 ГОСТ 6402-70", u""},
    {9, u"", u"Шайба 16 65Г 019 ГОСТ 6402-70", u""},
    {10, u"", u"Шпилька М12-6gx45.58.019 ГОСТ 22032-76", u""},
    {11, u"", u"Подшипник 307 ГОСТ 8338-75", u""},
    {12, u"", u"Подшипник 308 ГОСТ 8338-75", u""},
    {13, u"", u"Шпонка 8х7х40 ГОСТ 23360-78", u""},
    {14, u"", u"Шпонка 10х8х50 ГОСТ 23360-78", u""},
    {15, u"", u"Кольцо 050-058-46-2-2 ГОСТ 9833-73", u""},
    {16, u"", u"Кольцо 070-080-58-2-2 ГОСТ 9833-73", u""},
    {17, u"", u"Манжета 1.1-40х60-1 ГОСТ 8752-79", u""},
    {18, u"", u"Кольцо А35 ГОСТ 13942-86", u""},
    {19, u"", u"Винт М6-6gx16.58.019 ГОСТ 17473-80", u""},
    {20, u"", u"Штифт 6х20 ГОСТ 3128-70", u""},
};

// For the materials used by weight the description holds the unit of measure; the others leave it
// empty.
const TShortItem kMaterials[] = {
    {1, u"", u"Круг 40 ГОСТ 2590-2006 / Ст45 ГОСТ 1050-2013", u""},
    {2, u"", u"Круг 60 ГОСТ 2590-2006 / 40Х ГОСТ 4543-2016", u""},
    {3, u"", u"Лист 4 ГОСТ 19903-2015 / Ст3сп ГОСТ 14637-89", u""},
    {4, u"", u"Швеллер 10П ГОСТ 8240-97 / Ст3сп ГОСТ 535-2005", u""},
    {5, u"", u"Швеллер 12П ГОСТ 8240-97 / Ст3сп ГОСТ 535-2005", u""},
    {6, u"", u"Труба 89х4 ГОСТ 8732-78 / 20 ГОСТ 8731-74", u""},
    {7, u"", u"Паронит ПОН-Б 2 ГОСТ 481-80", u""},
    {8, u"", u"Эмаль ПФ-115 серая ГОСТ 6465-76", u"кг"},
    {9, u"", u"Грунтовка ГФ-021 ГОСТ 25129-82", u"кг"},
    {10, u"", u"Электроды Э46-АНО-4-3,0-УД ГОСТ 9466-75", u"кг"},
    {11, u"", u"Смазка Литол-24 ГОСТ 21150-2017", u"кг"},
};

// Unlike the two tables above, these rows have both a cipher and a name.
const TShortItem kPurchased[] = {
    {1, u"АИР100S2У3", u"Электродвигатель АИР100S2 4 кВт 3000 об/мин IM1081", u""},
    {2, u"АИР112M2У3", u"Электродвигатель АИР112M2 7,5 кВт 3000 об/мин IM1081", u""},
    {3, u"ДМ 02-100-1", u"Манометр ДМ 02-100-1-М20х1,5 0-1,0 МПа кл. 1,5", u""},
    {4, u"11Б27п1", u"Кран шаровой 11Б27п1 Ду15 Ру40", u""},
    {5, u"ШУН-2-7,5", u"Шкаф управления насосами ШУН-2-7,5", u""},
    {6, u"РД-2Р", u"Реле давления РД-2Р", u""},
};

struct TChild
{
    K kind;
    int id;
    // Defaults let a document link be written as just a kind and an id: quantity 1 and no zone.
    int num = 1;
    QStringView zone = {};
};
// These helpers keep structure() short. Only assemblies can be given a zone, and standard parts
// must state their quantity.
TChild ce(int id, int num = 1, QStringView zone = {}) { return {K::CE, id, num, zone}; }
TChild det(int id, int num = 1) { return {K::Detailes, id, num}; }
TChild stdp(int id, int num) { return {K::Standartes, id, num}; }
TChild mat(int id, int num = 1) { return {K::Materiales, id, num}; }
TChild buy(int id, int num = 1) { return {K::Shoping, id, num}; }

struct TParent
{
    K kind;
    int id;
    // Direct children only; deeper levels come from the entries of the child assemblies.
    std::vector<TChild> children;
};

// Shared: CE 1 (pump) in products 1 and 3, CE 10 (coupling) in products 1
// and 2, CE 6 (bearing support) in both pumps, CE 3 (mechanical seal) in
// both pump casings. Deepest chain: product, pump, casing, seal, spring unit.
const std::vector<TParent> &structure()
{
    // Built on the first call and shared by later ones. No assembly may hold itself at any depth,
    // since the structure reports stop with an error on a cycle. Quantities multiply along a path
    // and add up over paths: standard part 19 enters pump 1 as 3 through the seal and 2 x 4
    // through the two bearing covers, 11 in all, and product 3 with two such pumps has 22.
    static const std::vector<TParent> parents = {
        {K::Izdelie, 1, {ce(1, 1, u"B3"), ce(9), ce(10), det(43), stdp(2, 4), stdp(5, 4), stdp(8, 4), buy(1),
                         mat(8), mat(9)}},
        {K::Izdelie, 2, {ce(11, 1, u"B3"), ce(14), ce(10), det(44), stdp(2, 4), stdp(5, 4), stdp(8, 4), buy(2),
                         mat(8), mat(9)}},
        {K::Izdelie, 3, {ce(1, 2, u"C2"), ce(15), ce(17), ce(16), det(45), stdp(3, 8), stdp(6, 8), stdp(9, 8),
                         buy(1, 2), buy(3, 2), buy(4, 2), buy(5), buy(6)}},
        {K::CE, 1, {ce(2), ce(5), ce(6), stdp(10, 8), stdp(5, 8), stdp(8, 8), stdp(20, 2)}},
        {K::CE, 2, {ce(3), det(1), det(2), det(3), det(4), stdp(15, 1), mat(7)}},
        {K::CE, 3, {ce(4), det(5), det(6), det(7), stdp(16, 2), stdp(19, 3)}},
        {K::CE, 4, {det(8), det(9), det(10)}},
        {K::CE, 5, {det(11), det(12), det(13), det(14), stdp(13, 1), mat(1)}},
        {K::CE, 6, {ce(7), det(15), det(16), stdp(1, 4), stdp(4, 4), stdp(7, 4)}},
        {K::CE, 7, {ce(8, 2), det(17), det(18), stdp(11, 1), stdp(12, 1), mat(11)}},
        {K::CE, 8, {det(19), det(20), stdp(17, 1), stdp(19, 4)}},
        {K::CE, 9, {det(21, 2), det(22, 3), det(23), det(24), mat(4), mat(3), mat(10)}},
        {K::CE, 10, {det(25), det(26), det(27, 6), det(28, 6), stdp(14, 1), stdp(18, 1)}},
        {K::CE, 11, {ce(12), ce(13), ce(6), stdp(10, 8), stdp(5, 8), stdp(8, 8), stdp(20, 2)}},
        {K::CE, 12, {ce(3), det(29), det(30), det(31), det(4), stdp(16, 1), mat(7)}},
        {K::CE, 13, {det(32), det(33), det(13), det(14), stdp(14, 1), mat(2)}},
        {K::CE, 14, {det(34, 2), det(35, 3), det(36), det(24), mat(5), mat(3), mat(10)}},
        {K::CE, 15, {det(37), det(38, 3), det(39), buy(3), mat(6)}},
        {K::CE, 16, {det(40, 2), det(41, 4), stdp(3, 8), stdp(6, 8), mat(5), mat(10)}},
        {K::CE, 17, {det(42), det(38, 3), det(39), stdp(2, 8), stdp(5, 8)}},
    };
    return parents;
}

// The id of each name is its place in this list, counted from 1.
const QStringView kTypeBlank[] = {u"Прокат круглый", u"Прокат листовой", u"Профиль фасонный", u"Поковка",
                                  u"Штамповка", u"Отливка", u"Труба"};

struct TStorageRow
{
    QStringView rus, eng;
};
const TStorageRow kStorage[] = {
    {u"Ведомость покупных изделий", u"sp_purchased_items"},
    {u"Ведомость спецификаций", u"sp_specification_list"},
};

// Reference rows of the query builder: data types (1, 3 and 4 are quoted in
// conditions) and operators.
const QStringView kDataTypes[] = {u"VARCHAR", u"int", u"timestamp", u"char"};
// Ids follow the order here, from 1 for = to 12 for IS NOT NULL, so an operator put in the middle
// would renumber those after it.
const QStringView kOperators[] = {u"=", u"<>", u">", u"<", u">=", u"<=", u"LIKE", u"LIKE%", u"%LIKE",
                                  u"NOT LIKE", u"IS NULL", u"IS NOT NULL"};

// One query of the builder for the shipped template "Перечень деталей.tpl":
// the details whose cipher holds the text of the parameter @part@ (operator
// 7, "LIKE"), ordered by cipher. Its ids lie far above those of the
// builder's reference rows, out of the way of queries a user adds.
constexpr int kPartsQuery = 101;
constexpr int kPartsObject = 101;
constexpr int kPartsCipherField = 1011;
constexpr int kPartsNamedField = 1012;
constexpr int kPartsCondition = 101;

QString lit(QStringView text)
{
    // Text values go through this one function, so a quote mark inside a name cannot end the
    // literal early.
    return SqlQuoted(text.toString());
}

QString num(int value)
{
    return QString::number(value);
}

QString dateLit(QStringView date)
{
    // NULL has to stay a bare word; quoted, it would be a piece of text instead of a missing date.
    return date.isEmpty() ? QStringLiteral("NULL") : lit(date);
}

// One multi-row INSERT.
class TInsert
{
public:
    // Values must be passed to row() in the order of these columns; nothing here compares their
    // number.
    TInsert(QStringView table, const QStringList &columns)
        : m_head(QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, columns.join(QLatin1String(", "))))
    {
    }
    // The values are joined as they are, so the caller must have turned each into an SQL literal
    // with lit, num or dateLit.
    void row(const QStringList &values) { m_rows.append(u'(' + values.join(QLatin1String(", ")) + u')'); }
    int count() const { return int(m_rows.size()); }
    void appendTo(QStringList &out) const
    {
        // An INSERT without rows is not valid SQL, so an empty one adds no statement.
        if (!m_rows.isEmpty())
            out.append(m_head + m_rows.join(QLatin1String(", ")));
    }

private:
    QString m_head;
    QStringList m_rows;
};

void appendPartsBuilderQuery(QStringList &out)
{
    const QString q = num(kPartsQuery);
    const QString o = num(kPartsObject);
    out.append(QStringLiteral("INSERT INTO vqb_query (id_vqb_query, vqb_query_name, vqb_query_type) VALUES (%1, %2, 0)")
                   .arg(q, lit(u"Детали по обозначению")));
    out.append(QStringLiteral("INSERT INTO vqb_object (id_vqb_object, vqb_table_name, vqb_select, vqb_object_name) "
                              "VALUES (%1, 'Parts', 'INSERT INTO #Parts SELECT cipher, named FROM Detailes', %2)")
                   .arg(o, lit(u"Детали")));
    out.append(QStringLiteral("INSERT INTO vqb_query_object (id_vqb_query, id_vqb_object) VALUES (%1, %2)").arg(q, o));
    out.append(QStringLiteral("INSERT INTO vqb_field (id_vqb_field, id_vqb_object, vqb_field_name, vqb_column_name, "
                              "id_vqb_field_link, id_vqb_datatype, vqb_datatype_length) VALUES "
                              "(%1, %3, %4, 'cipher', NULL, 1, 255), (%2, %3, %5, 'named', NULL, 1, 255)")
                   .arg(num(kPartsCipherField), num(kPartsNamedField), o, lit(u"Обозначение"), lit(u"Наименование")));
    out.append(QStringLiteral("INSERT INTO vqb_query_field (id_vqb_query, id_vqb_field, field_out, field_sort) VALUES "
                              "(%1, %2, 1, 1), (%1, %3, 1, 0)")
                   .arg(q, num(kPartsCipherField), num(kPartsNamedField)));
    out.append(QStringLiteral("INSERT INTO vqb_oper_ver_list (id_vqb_oper_ver_list, id_vqb_query) VALUES (%1, %2)")
                   .arg(num(kPartsCondition), q));
    out.append(QStringLiteral("INSERT INTO vqb_oper_hor_list (id_vqb_oper_hor_list, id_vqb_oper_ver_list) VALUES (%1, %1)")
                   .arg(num(kPartsCondition)));
    out.append(QStringLiteral("INSERT INTO vqb_query_oper (id_vqb_oper_hor_list, id_vqb_field, id_vqb_oper, "
                              "id_vqb_field_right, vqb_field_right) VALUES (%1, %2, 7, NULL, '@part@')")
                   .arg(num(kPartsCondition), num(kPartsCipherField)));
}

QStringList fullRow(const TFullItem &item)
{
    // Columns in the order of Schema::FullColumns().
    return {num(item.id),       lit(item.cipher), lit(item.named),     lit(item.format),   lit(u""),
            num(item.author),   lit(item.description),                 num(item.auditor),  num(kChecker),
            num(kApprover),     num(item.pages),  dateLit(item.date),  num(0)};
}

template<std::size_t N>
void insertFull(QStringList &out, K kind, const TFullItem (&items)[N])
{
    // The table and column names come from Schema, while the values come from fullRow: a change in
    // the order of FullColumns() must be repeated there.
    TInsert insert(Schema::TableName(kind), Schema::FullColumns());
    for (const TFullItem &item : items)
        insert.row(fullRow(item));
    insert.appendTo(out);
}

template<std::size_t N>
void insertShort(QStringList &out, K kind, const TShortItem (&items)[N])
{
    TInsert insert(Schema::TableName(kind), Schema::ShortColumns());
    // Seven values in the order of Schema::ShortColumns(). Here the description is the last one,
    // unlike in the full kinds.
    for (const TShortItem &item : items)
        insert.row({num(item.id), lit(item.cipher), lit(item.named), lit(u""), lit(u""), num(0), lit(item.description)});
    insert.appendTo(out);
}

const TFullItem *findItem(K kind, int id)
{
    // A generic lambda, because the two arrays differ in length and so in type.
    const auto find = [id](const auto &items) -> const TFullItem * {
        for (const TFullItem &item : items) {
            if (item.id == id)
                return &item;
        }
        return nullptr;
    };
    // Any kind other than a product is looked up among the assemblies, and an unknown id gives a
    // null pointer.
    return kind == K::Izdelie ? find(kProducts) : find(kAssemblies);
}

// Specification sections in order; documentation carries no position.
int sectionOf(K kind)
{
    // The numbers serve only as sort keys for the children of one parent; they are not written to
    // the database.
    switch (kind) {
    case K::Documents: return 0;
    case K::CE: return 1;
    case K::Detailes: return 2;
    case K::Standartes: return 3;
    case K::Shoping: return 4;
    case K::Materiales: return 5;
    default: return 6;
    }
}

struct TDemo
{
    QStringList statements;
    TDemoSummary summary;
};

TDemo buildDemo(TDbBackend backend)
{
    TDemo demo;
    QStringList &out = demo.statements;
    TDemoSummary &sum = demo.summary;

    TInsert people(Schema::Peoples, Schema::PeoplesColumns());
    for (const TPerson &p : kPeople)
        people.row({num(p.id), lit(p.f), lit(p.l), lit(p.s), lit(p.logname)});
    people.appendTo(out);
    sum.people = people.count();

    insertFull(out, K::Izdelie, kProducts);
    insertFull(out, K::CE, kAssemblies);
    insertFull(out, K::Detailes, kDetails);
    insertShort(out, K::Standartes, kStandards);
    insertShort(out, K::Materiales, kMaterials);
    insertShort(out, K::Shoping, kPurchased);
    sum.products = int(std::size(kProducts));
    sum.assemblies = int(std::size(kAssemblies));
    sum.details = int(std::size(kDetails));
    sum.standards = int(std::size(kStandards));
    sum.materials = int(std::size(kMaterials));
    sum.purchased = int(std::size(kPurchased));

    // Documentation: every product and assembly unit has its assembly
    // drawing, made as the cards make it (cipher + "СБ", default signers).
    QHash<QString, TInsert *> links;
    std::vector<std::unique_ptr<TInsert>> linkInserts;
    const auto linkInsert = [&](K parent, K child) -> TInsert & {
        const QString table = Schema::LinkTableName(parent, child);
        TInsert *&insert = links[table];
        if (!insert) {
            linkInserts.push_back(std::make_unique<TInsert>(
                table, QStringList{Schema::Col::id_parent.toString(), Schema::Col::id_child.toString(),
                                   Schema::Col::num.toString(), Schema::Col::zone.toString(),
                                   Schema::Col::position.toString()}));
            insert = linkInserts.back().get();
        }
        return *insert;
    };
    const auto addLink = [&](K parent, int parentId, const TChild &child, int position) {
        linkInsert(parent, child.kind)
            .row({num(parentId), num(child.id), num(child.num), lit(child.zone), num(position)});
        ++sum.links;
    };

    TInsert documents(Schema::TableName(K::Documents), Schema::FullColumns());
    int docId = 0;
    const auto drawings = [&](K kind, const auto &items) {
        for (const TFullItem &item : items) {
            ++docId;
            documents.row({num(docId), lit(item.cipher.toString() + QStringLiteral("СБ")),
                           lit(u"Сборочный чертеж"), lit(u""), lit(u""), num(item.author), lit(u""), num(1), num(1),
                           num(1), num(0), QStringLiteral("NULL"), num(0)});
            addLink(kind, item.id, {K::Documents, docId}, 0);
        }
    };
    drawings(K::Izdelie, kProducts);
    drawings(K::CE, kAssemblies);
    for (const TExtraDocument &doc : kExtraDocuments) {
        const TFullItem *owner = findItem(doc.parentKind, doc.parentId);
        ++docId;
        documents.row({num(docId), lit(owner->cipher.toString() + doc.suffix.toString()), lit(doc.named), lit(doc.format),
                       lit(u""), num(owner->author), lit(u""), num(owner->auditor), num(kChecker), num(kApprover),
                       num(doc.pages),
                       dateLit(owner->date), num(0)});
        addLink(doc.parentKind, doc.parentId, {K::Documents, docId}, 0);
    }
    documents.appendTo(out);
    sum.documents = docId;

    // Positions run through the sections of each parent's specification.
    for (const TParent &parent : structure()) {
        std::vector<TChild> ordered = parent.children;
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const TChild &a, const TChild &b) { return sectionOf(a.kind) < sectionOf(b.kind); });
        int position = 0;
        for (const TChild &child : ordered)
            addLink(parent.kind, parent.id, child, ++position);
    }
    for (const QString &table : Schema::LinkTableNames()) {
        if (links.contains(table))
            links.value(table)->appendTo(out);
    }

    TInsert blanks(Schema::Type_blank, Schema::TypeBlankColumns());
    int id = 0;
    for (QStringView name : kTypeBlank)
        blanks.row({num(++id), lit(name)});
    blanks.appendTo(out);

    TInsert storage(Schema::storage, Schema::StorageColumns());
    for (const TStorageRow &row : kStorage)
        storage.row({lit(row.rus), lit(row.eng)});
    storage.appendTo(out);

    TInsert types(u"vqb_datatype", {QStringLiteral("id_vqb_datatype"), QStringLiteral("vqb_datatype_sql")});
    id = 0;
    for (QStringView name : kDataTypes)
        types.row({num(++id), lit(name)});
    types.appendTo(out);
    TInsert opers(u"vqb_oper", {QStringLiteral("id_vqb_oper"), QStringLiteral("vqb_oper_sql")});
    id = 0;
    for (QStringView name : kOperators)
        opers.row({num(++id), lit(name)});
    opers.appendTo(out);
    appendPartsBuilderQuery(out);

    // Identity columns do not see explicit keys; move them past the rows.
    if (backend == TDbBackend::PostgreSQL) {
        QList<std::pair<QString, QString>> keyed;
        for (TItemKind kind : Schema::AllKinds())
            keyed.append({Schema::TableName(kind), QStringLiteral("id")});
        keyed.append({Schema::Peoples.toString(), QStringLiteral("id")});
        keyed.append({Schema::Type_blank.toString(), QStringLiteral("id")});
        keyed.append({QStringLiteral("vqb_datatype"), QStringLiteral("id_vqb_datatype")});
        keyed.append({QStringLiteral("vqb_oper"), QStringLiteral("id_vqb_oper")});
        for (const char *table : {"vqb_query", "vqb_object", "vqb_field", "vqb_oper_ver_list", "vqb_oper_hor_list"})
            keyed.append({QString::fromLatin1(table), QStringLiteral("id_") + QString::fromLatin1(table)});
        for (const auto &[table, key] : keyed) {
            out.append(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), (SELECT MAX(%2) FROM %1))")
                           .arg(table, key));
        }
    }
    return demo;
}

} // namespace

QStringList DemoStatements(TDbBackend backend)
{
    return buildDemo(backend).statements;
}

TDemoSummary DemoSummary()
{
    // The counts do not depend on the backend; SQLite is passed because it skips the sequence
    // statements, which are not needed here.
    return buildDemo(TDbBackend::SQLite).summary;
}
