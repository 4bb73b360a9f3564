#pragma once
// One chipTAN optical question at both ends: the HHD 1.4 challenge the FinTS test bank sends,
// and the flicker code AqBanking hands to the TAN window in its place. The banking tests check
// that AqBanking passes exactly this code; the TAN window's tests that it reads it.

// Start code 2045201998 with one control byte, and the account 12345678 as data element.
inline constexpr char TestBankHhdChallenge[] = "0248A0120452019980812345678";
// Length byte 0d, start code length with the control flag, control byte, start code, the data
// element with its length, Luhn and XOR check digits.
inline constexpr char AqBankingFlickerCode[] = "0d85012045201998041234567855";
