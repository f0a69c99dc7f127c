// CRestoreCore: closing an alarm (the interval re-run as one gap) and the
// post filter's gain.

#include "restoration/RestoreCore.h"
#include "restoration/RestoreCoreSteps.h"

void CRestoreCore::CloseAlarm(LONG n)
{
    const int A = m_L - 2 * (P + 1);
    if (A >= 1) {
        int c = 0;
        for (int k = P + 1; k <= P + A; k++) {
            WORD& f = m_rings->alarm[(m_ai - k) & SMASK];
            c += f & 1;
            f |= 1;
        }
        m_nInterventions++;
        if (c != A) {
            // Observed samples lay between unknown ones: re-run the interval as one gap.
            float vLast = m_fErr + m_fPred;
            RestoreSnapshot();
            for (int k = A + P - 1; k >= 0; k--) {
                m_bUnknown = (m_rings->alarm[(m_ai - k) & SMASK] & 1) != 0;
                if (!m_bUnknown)
                    vLast = m_rings->proc[(m_pi - k) & SMASK] - m_fLevel;
                PredictionError(vLast);
                ShiftRegressor(m_L);
                PredictState(m_L);
                m_L++;
                if (!m_bUnknown)
                    UpdateCovariance(m_L);
                UpdateState(m_L);
            }
        }
        for (int i = m_L - 2; i >= P + 1; i--)
            Emit(i, m_rings->level[(LevelIndex() - i) & RMASK], m_rings->alarm[(m_ai - i) & SMASK], FALSE);
    }
    m_L = P + 1;
}

void CRestoreCore::AdaptPostFilter()
{
    m_fNorm = StepPostFilter(m_fMeasure, m_fPfThreshold, m_fPfStepDown, m_fPfStepUp, m_fBeta);
}
