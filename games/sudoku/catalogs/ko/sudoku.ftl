# SPDX-License-Identifier: CC-BY-SA-4.0

nav_sudoku = 스도쿠
su_undo = 실행 취소
su_redo = 다시 실행
su_checkpoint = 체크포인트
su_commit = 확정
su_revert = 되돌리기
su_notes = 메모
su_notes_on = 메모 ✓
su_hint = 힌트
su_hint_n = 힌트 ({ $n })
su_hint_unlimited = 힌트 (∞)
su_expert = 전문가
su_detail_easy = 처음 숫자 46개 • 힌트 무제한
su_detail_medium = 처음 숫자 36개 • 힌트 3회
su_detail_hard = 처음 숫자 30개 • 힌트 없음
su_detail_expert = 처음 숫자 26개 • 힌트 없음 • 같은 숫자 강조 없음
