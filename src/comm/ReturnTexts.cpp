/*
 * Builds the hint texts from a shared head, holding the receive time and order number, and
 * labelled values joined behind it. Each label goes to the translator as a whole word before
 * punctuation and values are added, so the translator never sees a composed sentence. For order
 * returns the status character picks the wording.
 */
#include "ReturnTexts.h"

#include <cmath>

namespace {

QString word(const WordTranslator& translate, const char* utf8) {
    const QString text = QString::fromUtf8(utf8);
    // Calling an empty std::function would throw, so without a translator the word is used as it
    // is.
    return translate ? translate(text) : text;
}

QString orderHead(const QString& recvTime, std::int32_t entrustNo, const WordTranslator& tr) {
    return recvTime + word(tr, "委托号") + QStringLiteral("：[") + QString::number(entrustNo) +
           QStringLiteral("] ");
}

QString placedText(const QString& recvTime, const EntrustReturnTextFields& f, const WordTranslator& tr,
                   const char* outcome) {
    return orderHead(recvTime, f.EntrustNo, tr) + word(tr, outcome) + QStringLiteral("：[") +
           word(tr, "本地单号") + QStringLiteral("：") + f.LocalNo.trimmed() + QStringLiteral("]");
}

} // namespace

QString GeneralNumberText(double value) {
    // Infinity and NaN would otherwise print as "inf" and "nan".
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3". From 1e15 on the
    // text changes to exponent form, "1e+15".
    return QString::number(value, 'g', 15);
}

QString EntrustReturnText(const QString& recvTime, const EntrustReturnTextFields& f,
                          const WordTranslator& tr) {
    switch (f.EntrustStatus) {
    case '2':
        return placedText(recvTime, f, tr, "下单成功");
    // These four statuses share one text, and the withdrawn amount is printed as it comes, also
    // when it is 0.
    case '3':
    case '4':
    case '5':
    case '6':
        return orderHead(recvTime, f.EntrustNo, tr) + word(tr, "撤单成功") + QStringLiteral("：[") +
               word(tr, "撤单数量") + QStringLiteral("：") + QString::number(f.WithdrawAmount) +
               QStringLiteral("][") + word(tr, "本地单号") + QStringLiteral(":") + f.LocalNo.trimmed() +
               QStringLiteral("]");
    case 'D':
        return placedText(recvTime, f, tr, "撤单废单");
    case '9':
        return placedText(recvTime, f, tr, "下单废单");
    default:
        return {};
    }
}

QString BusinessReturnText(const QString& recvTime, const BusinessReturnTextFields& f,
                           const WordTranslator& tr) {
    const QString comma = QStringLiteral(",");
    // The buy/sell, open/close and hedge names are trimmed before they are translated, so the
    // translator gets the bare word. Contract code, price and numbers are joined in untranslated.
    return orderHead(recvTime, f.EntrustNo, tr) + word(tr, "回报") + QStringLiteral("[ ") +
           word(tr, "资金帐号") + QStringLiteral("：") + QString::number(f.FundAccount) + comma +
           f.ContractCode.trimmed() + comma + (tr ? tr(f.BsName.trimmed()) : f.BsName.trimmed()) + comma +
           (tr ? tr(f.KpName.trimmed()) : f.KpName.trimmed()) + comma + word(tr, "成交价格") +
           QStringLiteral("：") + f.PriceText.trimmed() + comma + word(tr, "数量") + QStringLiteral("：") +
           GeneralNumberText(f.BusinessAmount) + comma + word(tr, "本地单号") + QStringLiteral("：") +
           f.LocalNo.trimmed() + comma + (tr ? tr(f.HedgeName.trimmed()) : f.HedgeName.trimmed()) + comma +
           word(tr, "成交编号") + QStringLiteral("：") + f.BusinessNo.trimmed() + QStringLiteral("]");
}
