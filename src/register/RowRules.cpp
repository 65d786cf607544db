/*
 * Implements the register's window-free row rules and the reprint stepper. The text helpers read
 * and write the cheque dialogs' number and amount boxes through Runtime's number parsing and
 * formatting. ReprintRun walks the grid's marked rows on its timer. start() arms it at row 1. Each
 * tick stops the timer, finds the next marked row, hands it to visit, and restarts the timer only
 * while another marked row remains. cancel() works with the m_visiting flag, so a cancel made
 * during a visit ends the run after that row rather than in the middle of it.
 */
#include "register/RowRules.h"

#include <QScopedValueRollback>
#include <QTimer>
#include <cmath>

#include "runtime/Numbers.h"

namespace Register {

bool isIssuedText(const QString& received)
{
    // Both the two- and three-decimal zero layouts count as issued; "0" or "0.0" do not.
    return received == QLatin1String("0.00") || received == QLatin1String("0.000");
}

bool markable(RowMap::Kind kind, const QString& received)
{
    return kind == RowMap::Cheque && isIssuedText(received);
}

// Only a white mark turns blue; a blue mark, or any other, turns white.
Mark clickedMark(Mark current) { return current == Mark::White ? Mark::Blue : Mark::White; }

QString infoText(const QString& ref, const QString& user)
{
    return QStringLiteral("Ref: ") + ref + QStringLiteral("\r\nUser : ") + user;
}

QString chequeNumberText(const QString& typed)
{
    const auto n = Runtime::toNumber(typed);
    // Text that Runtime cannot read as a number gives "0", and so does an empty formatted result.
    if (!n)
        return QStringLiteral("0");
    const QString text = Runtime::formatNumber(*n, u"000000");
    return text.isEmpty() ? QStringLiteral("0") : text;
}

std::optional<int> chequeNumberValue(const QString& box)
{
    // A blank box stands for cheque number 0, not for a failure.
    if (box.trimmed().isEmpty())
        return 0;
    const auto n = Runtime::toNumber(box);
    // Fractions and magnitudes past 2147483647 are refused, so the int cast cannot overflow:
    // "12.5" and "3000000000" both give nothing, and so does "-2147483648".
    if (!n || *n != std::floor(*n) || std::fabs(*n) > 2147483647.0)
        return std::nullopt;
    return int(*n);
}

QString issuedAmountText(const QString& typed, int decimals)
{
    const auto n = Runtime::toNumber(typed);
    if (!n)
        return typed;
    return Runtime::formatNumber(*n, decimals == 3 ? u"0.000" : u"0.00");
}

ReceivedAmount receivedAmountText(const QString& typed, int decimals)
{
    const auto n = Runtime::toNumber(typed);
    if (!n)
        return {typed, false};
    const QString text = Runtime::formatNumber(*n, decimals == 3 ? u"00.000" : u"00.00");
    const auto shown = Runtime::toNumber(text);
    // When the formatted text reads back as zero, the box gets 1 with the account's decimals, and
    // zero is set so the caller can warn.
    if (!shown || *shown == 0)
        return {Runtime::plainAmount(1.0, decimals), true};
    return {text, false};
}

std::optional<double> storedAmount(const QString& box, int decimals)
{
    const auto n = Runtime::toNumber(box);
    // The stored value is the number read back from its rounded text, so it equals what the box
    // shows at that many decimals.
    if (!n || !std::isfinite(*n))
        return std::nullopt;
    return Runtime::toNumber(Runtime::plainAmount(*n, decimals));
}

QString lastAddedText(const QString& box, int decimals)
{
    const auto n = Runtime::toNumber(box);
    // A box that does not hold a number is shown as typed.
    return QStringLiteral("Last Added : ") + (n ? Runtime::plainAmount(*n, decimals) : box);
}

ReprintRun::ReprintRun(QTimer* timer, QObject* parent) : QObject(parent), m_timer(timer)
{
    connect(m_timer, &QTimer::timeout, this, &ReprintRun::tick);
}

bool ReprintRun::start()
{
    // A second start during a run returns false and keeps the current row.
    if (m_running)
        return false;
    m_running = true;
    m_cancelled = false;
    m_endedEarly = false;
    m_row = 1;
    m_timer->start();
    return true;
}

void ReprintRun::stop()
{
    m_running = false;
    // Unlike end(), stop() does not call finished.
    m_cancelled = false;
    m_timer->stop();
}

void ReprintRun::cancel()
{
    if (!m_running)
        return;
    // Inside visit only a flag is set; tick ends the run once the visit returns.
    if (m_visiting) {
        m_cancelled = true;
        return;
    }
    // The run counts as ended early only when a marked row remains from the current row on.
    m_endedEarly = nextMarked(m_row) < (rows ? rows() : 0);
    end();
}

void ReprintRun::end()
{
    stop();
    if (finished)
        finished();
}

int ReprintRun::nextMarked(int row) const
{
    const int last = rows ? rows() : 0;
    // With marked unset every row counts; the result is clamped to rows().
    while (row < last && marked && !marked(row))
        ++row;
    return qMin(row, last);
}

void ReprintRun::tick()
{
    if (!m_running || m_visiting)
        return;
    // The timer is stopped before the visit, so a modal box inside visit, which runs the event
    // loop, cannot fire another tick into this one.
    m_timer->stop();
    m_row = nextMarked(m_row);
    if (m_row >= (rows ? rows() : 0)) {
        end();
        return;
    }
    if (visit) {
        // The rollback clears m_visiting again when visit returns, by any path.
        const QScopedValueRollback<bool> visiting(m_visiting, true);
        visit(m_row);
    }
    ++m_row;
    // visit may have stopped the run, for example when the window closes; then nothing restarts
    // and finished is not called.
    if (!m_running)
        return;
    // The run ends with its last marked row: its preview goes with it.
    const bool more = nextMarked(m_row) < (rows ? rows() : 0);
    if (m_cancelled) {
        m_endedEarly = more;
        end();
    } else if (!more) {
        end();
    } else {
        m_timer->start();
    }
}

}  // namespace Register
