/*
 * Holds the fixed data behind the quest board and the small functions that read it. A quest value
 * picks a row, and the row's member pointers lead to the counter, maximum and done flag inside the
 * cat behaviour, so the tables keep no progress of their own. A scene kind picks which quests the
 * board shows, with a parallel set of index lists for Russian. Text functions join a title to its
 * counter, while the advance step changes the progress it is handed and reports completion. The
 * lookups return views or references into static tables, which callers may keep but not modify.
 */
#include "game/gameplay/quest_tables.hpp"

#include <utility>

#include "game/gameplay/kockaskript.hpp"

namespace hc::game {

namespace {

using K = kockaskript;

// English titles sit apart from the per-language texts in the quest rows and are found by
// searching for the quest, so the order here is free. A new quest needs an entry in both places.
// The two trailing spaces separate the title from the counter appended to it.
const std::pair<Quest, std::string_view> kEnglishQuestTexts[] = {
    {Quest::Koberce, "SCRATCH CARPETS:  "},      {Quest::Mysi, "MICE CAUGHT:  "},
    {Quest::Vases, "VASES BROKEN:  "},           {Quest::Food, "FOOD KNOCKED OVER:  "},
    {Quest::Armchair, "SCRATCH ARMCHAIRS:  "},   {Quest::BallSlide, "BALLS UP THE SLIDE:  "},
    {Quest::Pop, "BALLOONS POPPED:  "},          {Quest::Ride, "CAROUSEL RIDES:  "},
    {Quest::Trampoline, "TRAMPOLINE JUMPS:  "},  {Quest::BallPool, "BALLS INTO THE POOL:  "},
    {Quest::Pokladny, "MONEY GRABBED:  "},       {Quest::Cedule, "BILLBOARDS KNOCKED:  "},
    {Quest::Kose, "TRASH CANS BUMPED:  "},       {Quest::Tyce, "POLES HIT:  "},
    {Quest::SecretFood, "SECRET FOOD FOUND:  "}, {Quest::Cooler, "WATER COOLERS OPENED:  "},
    {Quest::Pavouci, "SPIDERS CAUGHT:  "},       {Quest::Monitor, "MONITORS BROKEN:  "},
    {Quest::Kopirka, "PRINTERS BROKEN:  "},      {Quest::Sklad, "WAREHOUSES BURNED:  "},
};

// Quest, counter / maximum / done flag, board slot, Russian pulse pair, clamp, counts only
// while open, refresh only in single-player play, then the texts by language index.
const QuestSpec kQuests[kQuestCount] = {
    {Quest::Koberce,
     "carpets",
     &K::koberce,
     &K::koberceMax,
     &K::koberceDone,
     0,
     {0, 5},
     true,
     false,
     true,
     {"抓挠地毯:  ", "", "TAPETES RISCO:  ", "ALFOMBRAS SCRATCH:  ", "KARALAMA HALI:  ", "DYWANY SCRATCH:  ",
      "TAPPETI E VINCI:  ", "KRATZEN TEPPICHE:  ", "AWAL KARPET:  ", "TAPIS A GRATTER:  "}},
    {Quest::Mysi,
     "mice",
     &K::mysi,
     &K::mysiMax,
     &K::mysiDone,
     1,
     {1, 6},
     false,
     false,
     true,
     {"捕捉的老鼠:  ", "",
      "RATOS TRAVADO:  ", "CAPTURADO RATONES:  ", "FARELER YAKALANDI:  ", "MYSZY ZLAPANY:  ",
      "TOPI CATTURATI:  ", "MAUSE GEFANGEN:  ", "TIKUS TERTANGKAP:  ", "SAURIS ATTRAPE:  "}},
    {Quest::Vases,
     "vases",
     &K::vases,
     &K::maxVases,
     &K::vaseDone,
     2,
     {2, 7},
     true,
     false,
     false,
     {"破坏花瓶:  ", "",
      "BASES DESTRUIDAS:  ", "BASES DESTRUIDAS:  ", "BAZLAR IMHA:  ", "PODSTAWY ZNISZCZONE:  ",
      "BASI DISTRUTTE:  ", "BASEN ZERSTORT:  ", "BASA HANCUR:  ", "BASES DETRUITES:  "}},
    {Quest::Food,
     "food",
     &K::food,
     &K::foodMax,
     &K::foodDone,
     3,
     {3, 8},
     true,
     false,
     true,
     {"弄乱食物:  ", "",
      "ALIMENTOS CONFUSAO:  ", "ALIMENTOS LIO:  ", "KARISIKLIK GIDA:  ", "BALAGAN ZYWNOSCI:  ",
      "CIBO MENSA:  ", "CHAOS ESSEN:  ", "BERANTAKAN MAKANAN:  ", "NOURRITURE DU MESS:  "}},
    {Quest::Armchair,
     "armchairs",
     &K::armchair,
     &K::armchairMax,
     &K::armChairDone,
     4,
     {4, 9},
     true,
     false,
     true,
     {"抓挠扶手椅:  ", "",
      "POLTRONAS SCRATCH:  ", "SILLONES SCRATCH:  ", "KARALAMA KOLTUK:  ", "FOTEL NA ZARYSOWANIA:  ",
      "POLTRONA ZERO:  ", "KRATZEN SESSEL:  ", "AWAL KURSI:  ", "FAUTEUIL A GRATTER:  "}},
    {Quest::BallSlide,
     "balls up the slide",
     &K::ballActual,
     &K::ballMax,
     &K::ballDone,
     0,
     {0, 10},
     true,
     false,
     false,
     {"滑梯上推球:  ", "", "EMPUJAR LAS BOLAS DE SLIDES:  ", "EMPUJAR LAS BOLAS DE DESLIZA:  ",
      "SLAYTLAR TOPLARI ITMEK:  ", "WCISNAC KULKI ZE ZJEZDZALNIAMI:  ", "SPINGERE LE PALLE DA DIAPOSITIVE:  ",
      "PUSHKUGELN VON DIAS:  ", "MENDORONG BOLA DARI SLIDE:  ", "POUSSER DES BALLES DE DIAPOSITIVES:  "}},
    {Quest::Pop,
     "balloons",
     &K::popActual,
     &K::popMax,
     &K::popDone,
     1,
     {1, 11},
     true,
     false,
     false,
     {"戳气球:  ", "", "BALOES POP:  ", "ESTALLAR LOS GLOBOS:  ", "POP BALONLAR:  ", "BALONY POP:  ",
      "PALLONCINI POP:  ", "KNALBALLONE:  ", "BALON POP:  ", "BALLONS POP:  "}},
    {Quest::Ride,
     "carousel rides",
     &K::rideActual,
     &K::rideMax,
     &K::rideDone,
     2,
     {2, 12},
     true,
     false,
     false,
     {"乘坐旋转木马:  ", "", "PASSEIO NO CARROSSEL:  ", "MONTAR EN ËL CARRUSEL:  ", "ATLIKARINCA BINMEK:  ",
      "JEZDZIC NA KARUZELI:  ", "CAVALCARE SUL CAROSELLO:  ", "FAHRT AUF KARUSSELL:  ", "NAIK KORSEL:  ",
      "MONTER SUR LE CARROUSEL:  "}},
    {Quest::Trampoline,
     "trampolines",
     &K::trampolineActual,
     &K::trampolineMax,
     &K::trampolineDone,
     4,
     {4, 14},
     false,
     true,
     false,
     {"跳蹦床:  ", "", "SALTAR NO TRAMPOLIM:  ", "SALTAR EN EL TRAMPOLIN:  ", "TRAMPLEN ATLAMA:  ",
      "SKAKAC NA TRAMPOLINIE:  ", "SALTARE SUL TRAMPOLINO:  ", "SPRINGEN AUF TRAMPOLIN:  ",
      "MELOMPAT DI TRAMPOLIN:  ", "SAUTER SUR LE TRAMPOLINE:  "}},
    {Quest::BallPool,
     "balls into the pool",
     &K::ballPoolActual,
     &K::ballPoolMax,
     &K::ballPoolDone,
     5,
     {16, 15},
     true,
     false,
     false,
     {"把球推到水池里:  ", "", "EMPURRAR BOLAS PARA A PISCINA:  ", "EMPUJAR LAS BOLAS A LA PISCINA:  ",
      "HAVUZ TOPU ITMEK:  ", "POPCHNAC PILKE DO BASENU:  ", "SPINGERE LA SFERA DI METTERE IN COMUNE:  ",
      "PUSH BALL POOL:  ", "MENDORONG BOLA KE POOL:  ", "POUSSER LA BALLE A LA PISCINE:  "}},
    {Quest::Pokladny,
     "money",
     &K::pokladnyCount,
     &K::pokladnyCountMax,
     &K::pokladnyDone,
     0,
     {0, 17},
     true,
     false,
     true,
     {"赚钱:  ", "", "OBTER DINHEIRO:  ", "OBTENER DINERO:  ", "PARA ALMAK:  ", "DOSTAC PIENIADZE:  ",
      "OTTENERE I SOLDI:  ", "BEKOMMEN GELD:  ", "MENDAPAT UANG:  ", "OBTENIR DE LARGENT:  "}},
    {Quest::Cedule,
     "billboards",
     &K::cedule,
     &K::ceduleMax,
     &K::ceduleDone,
     2,
     {2, 19},
     true,
     false,
     true,
     {"敲打广告牌:  ", "",
      "BATER BILLBOARD:  ", "GOLPEE LA CARTELERA:  ", "BILLBOARD VURMAK:  ", "PUK BILLBOARD:  ",
      "BATTERE CARTELLONE:  ", "KLOPFEN PLAKATWAND:  ", "MENGETUK BILLBOARD:  ", "FRAPPER PANNEAU:  "}},
    {Quest::Kose,
     "trash cans",
     &K::kose,
     &K::koseMax,
     &K::koseDone,
     3,
     {3, 20},
     false,
     true,
     true,
     {"撞击垃圾桶:  ", "",
      "BATE LATA DE LIXO:  ", "GOLPEE EL BOTE DE BASURA:  ", "COP TENEKESI CALMAK:  ", "PUK KOSZA:  ",
      "BATTERE CESTINO:  ", "KLOPFEN MULLEIMER:  ", "MENGETUK SAMPAH:  ", "FRAPPER POUBELLE:  "}},
    {Quest::Tyce,
     "poles",
     &K::tyce,
     &K::tyceMax,
     &K::tyceDone,
     4,
     {4, 21},
     false,
     true,
     true,
     {"敲打杆子:  ", "", "CAMPO DE BATER:  ", "GOLPEE CAMPO:  ", "ALAN VURMAK:  ", "DOMINA POLE:  ",
      "BATTERE CAMPO:  ", "KLOPFEN FELD:  ", "MENGETUK BIDANG:  ", "FRAPPER CHAMP:  "}},
    {Quest::SecretFood,
     "secret food",
     &K::secretFood,
     &K::secretFoodMax,
     &K::secretFoodDone,
     5,
     {16, 22},
     true,
     false,
     true,
     {"隐藏的食物:  ", "",
      "ALIMENTOS SEGRADO:  ", "ALIMENTOS SECRETA:  ", "GIZLI GIDA:  ", "SEKRET ZYWNOSCI:  ",
      "CIBO SEGRETO:  ", "GEHEIMNIS ESSEN:  ", "MAKANAN RAHASIA:  ", "NOURRITURE SECRETE:  "}},
    {Quest::Cooler,
     "open water",
     &K::Cooler,
     &K::CoolerMax,
     &K::CoolerDone,
     0,
     {0, 23},
     true,
     false,
     true,
     {"开放水域:  ", "", "AGUAS ABERTAS:  ", "AGUA ABIERTA:  ", "ACIK SU:  ", "OTWARTA WODA:  ",
      "ACQUA APERTA:  ", "OFFENES WASSER:  ", "PERAIRAN TERBUKA:  ", "EAU LIBRE:  "}},
    {Quest::Pavouci,
     "spiders",
     &K::pavouci,
     &K::pavouciMax,
     &K::pavouciDone,
     1,
     {1, 24},
     false,
     false,
     true,
     {"消灭蜘蛛:  ", "", "ARANHA MATADA:  ", "ARANA ASESINADA:  ", "OLUMSEN OLDUREN:  ", "PAJAK ZABIJANY:  ",
      "RAGNO UCCISO:  ", "SPINNE GETOTET:  ", "LABA-LABA TERBUNUH:  ", "ARAIGNEE TUEE:  "}},
    {Quest::Monitor,
     "monitors",
     &K::monitor,
     &K::monitorMax,
     &K::monitorDone,
     2,
     {2, 25},
     true,
     false,
     false,
     {"破坏显示器:  ", "", "DESTRUIR O MONITORES:  ", "DESTRUIR EL MONITORES:  ", "TAHLIYE MONITORLERI:  ",
      "ZNISZCZYC MONITORY:  ", "DISTRUGGERE IL MONITORS:  ", "MONITORE ZERSTOREN:  ", "HANCURKAN MONITOR:  ",
      "DETRUIRE LES MONITEURS:  "}},
    {Quest::Kopirka,
     "printers",
     &K::kopirka,
     &K::kopirkaMax,
     &K::kopirkaDone,
     3,
     {3, 27},
     true,
     false,
     true,
     {"破坏打印机:  ", "", "DESTRUIR IMPRESSORAS:  ", "DESTRUIR IMPRESORAS:  ", "YAZICILARI YOK ET:  ",
      "ZNISZCZYC DRUKARKI:  ", "DISTRUGGERE LE STAMPANTI:  ", "DRUCKER ZERSTOREN:  ",
      "MENGHANCURKAN PRINTER:  ", "DETRUIRE LES IMPRIMANTES:  "}},
    {Quest::Sklad,
     "warehouse fire",
     &K::sklad,
     &K::skladMax,
     &K::skladDone,
     5,
     {22, 28},
     true,
     false,
     false,
     {"烧毁仓库:  ", "",
      "QUEIMAR O ARMAZEM:  ", "QUEMAR EL ALMACEN:  ", "DEPOYU YAKMAK:  ", "SPALIC MAGAZYN:  ",
      "BRUCIARE IL MAGAZZINO:  ", "DAS LAGER BRENNEN:  ", "MEMBAKAR GUDANG:  ", "BRULER L ENTREPOT:  "}},
};

// Position in a board list equals the quest's slot in its row: Koberce has slot 0 and Armchair
// slot 4. Keep the two in step when reordering. The house has five quests, so slot 5 stays without
// one.
constexpr Quest kHouseBoard[] = {Quest::Koberce, Quest::Mysi, Quest::Vases, Quest::Food, Quest::Armchair};
// Food is shared with the house board. That works because its row has a single slot, 3, and it
// stands fourth in both lists.
constexpr Quest kGardenBoard[] = {Quest::BallSlide, Quest::Pop,        Quest::Ride,
                                  Quest::Food,      Quest::Trampoline, Quest::BallPool};
// Mysi is shared with the house in the same way, at slot 1 on both boards.
constexpr Quest kMarketBoard[] = {Quest::Pokladny, Quest::Mysi, Quest::Cedule,
                                  Quest::Kose,     Quest::Tyce, Quest::SecretFood};
// Armchair comes from the house board and keeps slot 4, which is why the printers stand before it
// and the warehouse after it.
constexpr Quest kOfficeBoard[] = {Quest::Cooler,  Quest::Pavouci,  Quest::Monitor,
                                  Quest::Kopirka, Quest::Armchair, Quest::Sklad};

// Two Russian indices per quest: ten for the five house quests, twelve for the six quests of each
// other board.
constexpr int kRuHouseOn[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
// The counter lists hold the first number of each board quest's Russian pulse pair, in board
// order: Koberce {0, 5} gives 0, Armchair {4, 9} gives 4. Changing a pair's first number means
// changing it here too.
constexpr int kRuHouseCounters[] = {0, 1, 2, 3, 4};
// Indices 0 to 4 are used again from the house. The sixth quest needs one more counter, so 16
// joins them, the first number of BallPool's pair {16, 15}.
constexpr int kRuGardenOn[] = {0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 15, 16};
constexpr int kRuGardenCounters[] = {0, 1, 2, 3, 4, 16};
// 16 is the sixth counter here as well, now for SecretFood with {16, 22}. The garden and the
// market share that index, so a change to it touches both boards.
constexpr int kRuMarketOn[] = {0, 1, 2, 3, 4, 16, 17, 18, 19, 20, 21, 22};
constexpr int kRuMarketCounters[] = {0, 1, 2, 3, 4, 16};
// 22 changes role between boards: in the market it is the second number of SecretFood's pair, here
// it is the counter of Sklad with {22, 28}. Only the counter list of the current board tells which
// indices show numbers.
constexpr int kRuOfficeOn[] = {0, 1, 2, 3, 4, 22, 23, 24, 25, 26, 27, 28};
constexpr int kRuOfficeCounters[] = {0, 1, 2, 3, 4, 22};

// The full list comes first and the counters second, and each counter index also appears in the
// full list of its board.
const RussianBoard kRuHouse{kRuHouseOn, kRuHouseCounters};
const RussianBoard kRuGarden{kRuGardenOn, kRuGardenCounters};
const RussianBoard kRuMarket{kRuMarketOn, kRuMarketCounters};
const RussianBoard kRuOffice{kRuOfficeOn, kRuOfficeCounters};

// Covers 22 to 28 but not the counters 0 to 4, which the office shares with the other boards.
constexpr int kRuOfficeSmallFont[] = {23, 24, 25, 26, 27, 28, 22};
// The leading numbers repeat the office counter list, 0 to 4 and then 22. The last numbers step
// down by 47 to 50 from one entry to the next, so the entries follow board order.
constexpr RussianOfficeLayout::Place kRuOfficePlaces[] = {{0, 130, -70},  {1, 90, -120},  {2, 200, -170},
                                                          {3, 190, -217}, {4, 230, -267}, {22, 120, -316}};
const RussianOfficeLayout kRuOfficeLayout{kRuOfficeSmallFont, kRuOfficePlaces, 22};

}  // namespace

// The quest's numeric value is the row index, with no search and no range check. Rows must
// therefore stand in the order of the enum, and a row inserted in the wrong place would make
// quests count into each other's fields.
const QuestSpec& questSpec(Quest q) {
    return kQuests[static_cast<int>(q)];
}

// Rows come in enum order and cover the quests of every board, so a caller that wants only the
// current scene's quests should use `boardQuests`.
std::span<const QuestSpec> allQuests() {
    return kQuests;
}

// The span points at static arrays, so it stays valid after the call.
std::span<const Quest> boardQuests(SceneKind kind) {
    switch (kind) {
        case SceneKind::House:
            return kHouseBoard;
        case SceneKind::Garden:
            return kGardenBoard;
        case SceneKind::Market:
            return kMarketBoard;
        case SceneKind::Office:
            return kOfficeBoard;
        // Christmas has no quest board. It leaves the switch and gets an empty span, so a loop
        // over the result simply does nothing.
        case SceneKind::Christmas:
            break;
    }
    return {};
}

// Unlike `boardQuests`, the case without a board is a null pointer here, so callers must test the
// result before reading the lists.
const RussianBoard* russianBoard(SceneKind kind) {
    switch (kind) {
        case SceneKind::House:
            return &kRuHouse;
        case SceneKind::Garden:
            return &kRuGarden;
        case SceneKind::Market:
            return &kRuMarket;
        case SceneKind::Office:
            return &kRuOffice;
        case SceneKind::Christmas:
            break;
    }
    return nullptr;
}

const RussianOfficeLayout& russianOfficeLayout() {
    return kRuOfficeLayout;
}

// Prints both numbers as given, without limiting them. A quest that neither clamps nor closes can
// pass its maximum: a fourth mouse with a maximum of 3 reads "4 / 3".
std::string counterText(int counter, int maximum) {
    return std::to_string(counter) + " / " + std::to_string(maximum);
}

std::string_view questText(const QuestSpec& q, int lang) {
    // English is tested before the range check because its titles live in their own table and not
    // in the row's texts.
    if (lang == kEnglishLanguage) {
        for (const auto& [quest, text] : kEnglishQuestTexts)
            if (quest == q.quest) return text;
        // A quest without an English entry gets an empty title, and its label would then show the
        // bare counter, such as "2 / 5".
        return {};
    }
    // Must come before the cast below: a negative index turned into size_t would become a huge one
    // and read far outside the texts.
    if (lang < 0 || lang >= kLanguageCount) return {};
    return q.texts[static_cast<size_t>(lang)];
}

// Gives an empty string for Russian, whose board works through the index lists, and for a language
// `levelSpeaks` rejects. Otherwise title and counter are joined, as in "MICE CAUGHT:  1 / 3".
std::string questLabelText(const QuestSpec& q, int lang, int counter, int maximum) {
    if (!levelSpeaks(lang) || lang == kRussian) return {};
    return std::string(questText(q, lang)) + counterText(counter, maximum);
}

// Adds one step and returns true only on the step that completes the quest, so the caller can
// celebrate once. The progress is changed in place.
bool advanceQuest(const QuestSpec& q, QuestProgress& p) {
    // Trampoline, Kose and Tyce stop here once done. Their counters stay at the maximum that way
    // and need no clamp.
    if (q.onlyWhileOpen && p.done) return false;
    p.counter += 1;
    bool completed = false;
    // Completion needs an exact hit, tested after the increment. A counter that already starts at
    // or above its maximum never completes, and neither does a maximum of 0, since the first step
    // gives 1.
    if (p.counter == p.maximum && !p.done) {
        p.done = true;
        completed = true;
    }
    // Runs after the completion test on purpose. With a maximum of 3, a fourth step makes 4, fails
    // the test and is cut back to 3. Clamping first would make it equal again and leave only the
    // done flag to prevent a second completion.
    if (q.clamp && p.counter > p.maximum) p.counter = p.maximum;
    return completed;
}

}  // namespace hc::game
