// Time value of money: the N, i, PMT, PV and FV keys store X or solve the
// money equation for their register from the other four.
//
//   PV (1+i)^N + PMT (1 + i S) ((1+i)^N - 1) / i + FV = 0
//
// with S = 1 for payments at the beginning of each period, 0 at the end.
#pragma once

constexpr int kRegN = 10, kRegI = 11, kRegPmt = 12, kRegPv = 13, kRegFv = 14;

struct Tvm {
  double n, i, pmt, pv, fv;  // i as a fraction per period
  bool begin;
};

// Each solver returns false when the unknown has no value (the key then
// reports an error and changes nothing).
bool SolveN(const Tvm& t, double* n);
bool SolvePmt(const Tvm& t, double* pmt);
bool SolvePv(const Tvm& t, double* pv);
bool SolveFv(const Tvm& t, double* fv);
// Safeguarded Newton iteration inside a bracket; *iterations (optional)
// receives the rounds it took.
bool SolveInterest(const Tvm& t, double* i, int* iterations = nullptr);

void FinancialInstall();
